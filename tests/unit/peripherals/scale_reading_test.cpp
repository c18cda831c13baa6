/*
 * Pins the JSON at both ends of reading a scale: which requests decode, which message the others
 * fail with, and the exact text a reading is encoded to. Request rows go through
 * decode_read_scale_request by way of expect_decoding, and a separate test looks at the decoded
 * members. Reading rows are compared as whole strings, so member order, spacing, number format and
 * escapes all count. The last test parses the encoded text again to show that no weight loses
 * precision.
 */
#include "peripherals/scale_reading.h"

#include <limits>

#include <gtest/gtest.h>

#include "peripherals/decode_case.h"

namespace corvela::peripherals {
namespace {

using json::Value;

class ScaleRequestFaults : public testing::TestWithParam<DecodeCase> {};

// A row names one message even if its request has several faults, so the order in which the
// decoder checks things is part of what is tested.
TEST_P(ScaleRequestFaults, FirstFaultOnly) {
  expect_decoding(GetParam(), decode_read_scale_request, read_scale_request_members());
}

// A null message means the request must decode. A request may be an object or an array in the
// order port, baudRate, protocol. In an object an optional member may be null or absent, but an
// array needs all three places, so ["COM3",null] fails with length 2. Elements are checked before
// the length: [null] reports the type of its first element, not length 1. baudRate takes integers
// from 0 to 4294967295 (2^32 - 1); 9600.0 and 96e2 are refused as floating point although their
// value is whole.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleRequestFaults,
    testing::Values(
        DecodeCase{"PortOnly", R"({"port":"COM3"})", nullptr},
        DecodeCase{"AllNullOptionals", R"({"port":"COM3","baudRate":null,"protocol":null})", nullptr},
        DecodeCase{"BaudZero", R"({"port":"COM3","baudRate":0})", nullptr},
        DecodeCase{"BaudMax", R"({"port":"COM3","baudRate":4294967295})", nullptr},
        DecodeCase{"BaudAboveMax", R"({"port":"COM3","baudRate":4294967296})",
                   "invalid value: integer `4294967296`, expected u32"},
        DecodeCase{"BaudNegative", R"({"port":"COM3","baudRate":-1})", "invalid value: integer `-1`, expected u32"},
        DecodeCase{"BaudFraction", R"({"port":"COM3","baudRate":9600.0})",
                   "invalid type: floating point `9600.0`, expected u32"},
        DecodeCase{"BaudExponent", R"({"port":"COM3","baudRate":96e2})",
                   "invalid type: floating point `9600.0`, expected u32"},
        DecodeCase{"BaudDigitsString", R"({"port":"COM3","baudRate":"9600"})",
                   "invalid type: string \"9600\", expected u32"},
        DecodeCase{"BaudBoolean", R"({"port":"COM3","baudRate":true})", "invalid type: boolean `true`, expected u32"},
        DecodeCase{"BaudObject", R"({"port":"COM3","baudRate":{}})", "invalid type: map, expected u32"},
        // baudRate sorts before port, so its fault is reported before the missing port.
        DecodeCase{"BaudFaultBeforeMissingPort", R"({"baudRate":"x"})", "invalid type: string \"x\", expected u32"},
        DecodeCase{"MissingPort", R"({"protocol":"METTLER"})", "missing field `port`"},
        DecodeCase{"PortNamesAreCaseSensitive", R"({"Port":"COM3"})", "missing field `port`"},
        DecodeCase{"PortNull", R"({"port":null})", "invalid type: null, expected a string"},
        DecodeCase{"PortNumber", R"({"port":3})", "invalid type: integer `3`, expected a string"},
        DecodeCase{"ProtocolNumber", R"({"port":"COM3","protocol":1})", "invalid type: integer `1`, expected a string"},
        DecodeCase{"UnknownMembersIgnored", R"({"port":"COM3","extra":[1,{"x":null}],"parity":"odd"})", nullptr},
        DecodeCase{"NullRequest", "null", "invalid type: null, expected struct ReadScaleRequest"},
        DecodeCase{"StringRequest", R"("COM3")", "invalid type: string \"COM3\", expected struct ReadScaleRequest"},
        DecodeCase{"BooleanRequest", "false", "invalid type: boolean `false`, expected struct ReadScaleRequest"},
        DecodeCase{"ArrayWithNulls", R"(["COM3",null,null])", nullptr},
        DecodeCase{"ArrayFull", R"(["COM3",9600,"METTLER"])", nullptr},
        DecodeCase{"ArrayEmpty", "[]", "invalid length 0, expected struct ReadScaleRequest with 3 elements"},
        DecodeCase{"ArrayOne", R"(["COM3"])", "invalid length 1, expected struct ReadScaleRequest with 3 elements"},
        DecodeCase{"ArrayTwo", R"(["COM3",null])",
                   "invalid length 2, expected struct ReadScaleRequest with 3 elements"},
        DecodeCase{"ArrayFour", R"(["COM3",9600,"METTLER",1])", "invalid length 4, expected fewer elements in array"},
        // The elements are decoded before the extra length is refused.
        DecodeCase{"ArrayFourBadElement", R"(["COM3","9600","METTLER",1])",
                   "invalid type: string \"9600\", expected u32"},
        DecodeCase{"ArrayTypeBeforeLength", R"([null])", "invalid type: null, expected a string"}),
    decode_case_name);

// Decoding neither trims nor changes case, so the blanks around the port and the lower-case
// protocol must come out as they went in.
TEST(ScaleRequest, MembersKeepTheirTextExactly) {
  auto object = decode_read_scale_request(
      read_req(R"({"port":" COM3 ","baudRate":115200,"protocol":" mettler"})", read_scale_request_members()));
  // Stops the test here on failure, since the lines below dereference the result.
  ASSERT_TRUE(object.has_value());
  EXPECT_EQ(object->port, " COM3 ");
  EXPECT_EQ(object->baudRate, 115200u);
  // An optional compared with a value is unequal when empty, so this also fails if the member was
  // lost.
  EXPECT_EQ(object->protocol, " mettler");

  auto array = decode_read_scale_request(read_req(R"(["COM3",null,null])", read_scale_request_members()));
  ASSERT_TRUE(array.has_value());
  EXPECT_EQ(array->port, "COM3");
  // A null element ends as an empty optional, not as 0 or an empty string.
  EXPECT_FALSE(array->baudRate.has_value());
  EXPECT_FALSE(array->protocol.has_value());
}

struct EncodeCase {
  const char* name;
  // Rows fill this by position in the order ok, weightKg, unit, stable, raw, error. The two flags
  // could be swapped without a compile error, so a change to the member order of ScaleReading
  // means checking every row.
  ScaleReading reading;
  const char* json;
};

class ScaleReadingJson : public testing::TestWithParam<EncodeCase> {};

TEST_P(ScaleReadingJson, CompactInMemberOrder) { EXPECT_EQ(encode_scale_reading(GetParam().reading), GetParam().json); }

// A whole weight keeps ".0", and a fraction is written with the fewest digits that read back the
// same, so 0.241 stays 0.241. Doubles just below 10^16 lie 2 apart, which makes 9999999999999998
// the last one in fixed notation; 10^16 itself becomes 1e16. JSON has no infinity, so it turns
// into null while ok stays true: the encoder writes what it gets. In raw, control bytes, quotes
// and backslashes are escaped, whereas the accented letter in the error text stays as it is.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleReadingJson,
    testing::Values(
        EncodeCase{"Good",
                   {true, 1.25, "kg", true, "ST,GS,+  1.250kg", std::nullopt},
                   R"({"ok":true,"weightKg":1.25,"unit":"kg","stable":true,"raw":"ST,GS,+  1.250kg","error":null})"},
        EncodeCase{
            "ErrorReading",
            {false, 0.0, "kg", false, "", "Sin respuesta de la báscula."},
            R"({"ok":false,"weightKg":0.0,"unit":"kg","stable":false,"raw":"","error":"Sin respuesta de la báscula."})"},
        EncodeCase{"WholeNumberKeepsAFraction",
                   {true, 12.0, "g", false, "12000 g", std::nullopt},
                   R"({"ok":true,"weightKg":12.0,"unit":"g","stable":false,"raw":"12000 g","error":null})"},
        EncodeCase{"ShortestRoundTrip",
                   {true, 0.241, "lb", false, "x", std::nullopt},
                   R"({"ok":true,"weightKg":0.241,"unit":"lb","stable":false,"raw":"x","error":null})"},
        // Whole numbers below 10^16 are always written in fixed notation, 10^5 as much as 120000.
        EncodeCase{"HundredThousandIsFixed",
                   {true, 100000.0, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":100000.0,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"HundredTwentyThousandIsFixed",
                   {true, 120000.0, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":120000.0,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"LargestBelowTenToTheSixteenIsFixed",
                   {true, 9999999999999998.0, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":9999999999999998.0,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"TenToTheSixteenUsesExponent",
                   {true, 1e16, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":1e16,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"NegativeZero",
                   {true, -0.0, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":-0.0,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"LargeUsesExponent",
                   {true, 1e21, "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":1e21,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{"NotFiniteIsNull",
                   {true, std::numeric_limits<double>::infinity(), "kg", true, "x", std::nullopt},
                   R"({"ok":true,"weightKg":null,"unit":"kg","stable":true,"raw":"x","error":null})"},
        EncodeCase{
            "RawEscaped",
            {true, 1.5, "kg", true,
             "\x02"
             "1.5kg\x03 \"q\" \\",
             std::nullopt},
            R"({"ok":true,"weightKg":1.5,"unit":"kg","stable":true,"raw":"\u00021.5kg\u0003 \"q\" \\","error":null})"}),
    [](const auto& info) { return std::string(info.param.name); });

// The weights are ones a shortened format would damage: 0.1 + 0.2 needs 17 significant digits
// (0.30000000000000004), 1e5 and 1.5e16 lie on either side of the change to exponents, and the
// next two are the largest finite double and the smallest positive one.
TEST(ScaleReadingJson, WeightReadsBackAsTheSameDouble) {
  for (double w : {0.001, 0.1 + 0.2, 123456.789, 1e5, 1.5e16, 1.7976931348623157e308, 5e-324, -2.5e-7}) {
    const Value v = Value::parse(encode_scale_reading({true, w, "kg", true, "", std::nullopt}));
    // Exact equality is meant; a tolerance would hide a lost last digit.
    EXPECT_EQ(v["weightKg"].get<double>(), w);
  }
}

}  // namespace
}  // namespace corvela::peripherals

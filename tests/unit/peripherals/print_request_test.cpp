/*
 * Checks how JSON becomes the two request types and how a print result becomes JSON. A JSON text
 * goes through read_req with the member table of its type, then through the decode function, which
 * yields a request or the text of the first fault. The fault texts are compared whole, so their
 * wording and the order in which faults are found are part of the contract. The print request is
 * tested mostly through a table of cases, the drawer request through a smaller loop.
 */
#include "peripherals/print_request.h"

#include <gtest/gtest.h>

#include "peripherals/decode_case.h"

namespace corvela::peripherals {
namespace {

using json::Value;

// Each DecodeCase of the table below becomes a test of its own, named by decode_case_name, so one
// failing case does not hide the others.
class PrintRequestFaults : public testing::TestWithParam<DecodeCase> {};

// Input with several faults must report just the one met first; the table fixes which one that is.
TEST_P(PrintRequestFaults, FirstFaultOnly) {
  expect_decoding(GetParam(), decode_print_request, print_request_members());
}

// A case pairs a JSON text with its fault, or with nullptr when the text must decode. Numbers are
// judged by how they are written: 2.0 and 2e0 are floating point and refused although whole, while
// -0 passes as an integer. Integers out of range are quoted with all their digits, even beyond 64
// bits. In the array form elements are decoded from the front, so a wrong type is reported before
// a wrong count: ["tcp",5] fails on the 5, not on having 2 of 8 elements.
INSTANTIATE_TEST_SUITE_P(
    Table, PrintRequestFaults,
    testing::Values(
        DecodeCase{"ModeOnly", R"({"mode":"tcp"})", nullptr}, DecodeCase{"EmptyMode", R"({"mode":""})", nullptr},
        DecodeCase{"ModeNull", R"({"mode":null})", "invalid type: null, expected a string"},
        DecodeCase{"ModeNumber", R"({"mode":5})", "invalid type: integer `5`, expected a string"},
        DecodeCase{"MissingMode", R"({})", "missing field `mode`"},
        DecodeCase{"CapitalModeIsUnknown", R"({"Mode":"tcp"})", "missing field `mode`"},
        // copies is visited before mode, so its fault wins over the missing member.
        DecodeCase{"CopiesBeforeMissingMode", R"({"copies":-1})", "invalid value: integer `-1`, expected u8"},
        DecodeCase{"Copies256", R"({"mode":"tcp","copies":256})", "invalid value: integer `256`, expected u8"},
        DecodeCase{"Copies0", R"({"mode":"tcp","copies":0})", nullptr},
        DecodeCase{"CopiesFraction", R"({"mode":"tcp","copies":2.0})",
                   "invalid type: floating point `2.0`, expected u8"},
        DecodeCase{"CopiesExponent", R"({"mode":"tcp","copies":2e0})",
                   "invalid type: floating point `2.0`, expected u8"},
        DecodeCase{"CopiesString", R"({"mode":"tcp","copies":"2"})", "invalid type: string \"2\", expected u8"},
        DecodeCase{"CopiesBeyond64Bits", R"({"mode":"tcp","copies":123456789012345678901234567890})",
                   "invalid value: integer `123456789012345678901234567890`, expected u8"},
        DecodeCase{"CopiesTwoToThe64", R"({"mode":"tcp","copies":18446744073709551616})",
                   "invalid value: integer `18446744073709551616`, expected u8"},
        // 2^64 as a page's JSON.stringify writes it: an integer still, without fraction or exponent.
        DecodeCase{"CopiesAsAPageWritesTwoToThe64", R"({"mode":"tcp","copies":18446744073709552000})",
                   "invalid value: integer `18446744073709552000`, expected u8"},
        DecodeCase{"PortNegativeBeyond64Bits", R"({"mode":"tcp","printerPort":-18446744073709551616})",
                   "invalid value: integer `-18446744073709551616`, expected u16"},
        DecodeCase{"CopiesLargestU64", R"({"mode":"tcp","copies":18446744073709551615})",
                   "invalid value: integer `18446744073709551615`, expected u8"},
        DecodeCase{"CopiesMinusZero", R"({"mode":"tcp","copies":-0})", nullptr},

        DecodeCase{"Port65535", R"({"mode":"tcp","printerPort":65535})", nullptr},
        DecodeCase{"Port65536", R"({"mode":"tcp","printerPort":65536})",
                   "invalid value: integer `65536`, expected u16"},
        DecodeCase{"PortNegative", R"({"mode":"tcp","printerPort":-1})", "invalid value: integer `-1`, expected u16"},
        DecodeCase{"PortBoolean", R"({"mode":"tcp","printerPort":true})", "invalid type: boolean `true`, expected u16"},
        DecodeCase{"NullsAreAbsent",
                   R"({"mode":"tcp","printerIp":null,"printerPort":null,"printerName":null,"text":null,)"
                   R"("rawBase64":null,"openDrawer":null,"copies":null})",
                   nullptr},
        DecodeCase{"IpNumber", R"({"mode":"tcp","printerIp":1})", "invalid type: integer `1`, expected a string"},
        DecodeCase{"TextArray", R"({"mode":"tcp","text":[]})", "invalid type: sequence, expected a string"},
        DecodeCase{"DrawerString", R"({"mode":"tcp","openDrawer":"true"})",
                   "invalid type: string \"true\", expected a boolean"},
        // Members in byte order: openDrawer (O) comes before printerIp (p) and after mode.
        DecodeCase{"ByteOrderOfNames", R"({"printerIp":1,"openDrawer":1,"mode":"tcp"})",
                   "invalid type: integer `1`, expected a boolean"},
        DecodeCase{"UnknownMemberIgnored", R"({"mode":"tcp","extra":{"a":[1,2,{"b":null}]}})", nullptr},
        DecodeCase{"NullRequest", "null", "invalid type: null, expected struct PrintEscPosRequest"},
        DecodeCase{"StringRequest", R"("tcp")", "invalid type: string \"tcp\", expected struct PrintEscPosRequest"},
        DecodeCase{"NumberRequest", "7", "invalid type: integer `7`, expected struct PrintEscPosRequest"},
        DecodeCase{"ArrayFull", R"(["tcp",null,null,null,"Hola",null,true,2])", nullptr},
        DecodeCase{"ArraySeven", R"(["tcp",null,null,null,"Hola",null,true])",
                   "invalid length 7, expected struct PrintEscPosRequest with 8 elements"},
        DecodeCase{"ArrayNine", R"(["tcp",null,null,null,"Hola",null,true,2,null])",
                   "invalid length 9, expected fewer elements in array"},
        DecodeCase{"ArrayEmpty", R"([])", "invalid length 0, expected struct PrintEscPosRequest with 8 elements"},
        // The second element fails on its type before the count is looked at.
        DecodeCase{"ArrayTypeBeforeLength", R"(["tcp",5])", "invalid type: integer `5`, expected a string"},
        DecodeCase{"ArrayModeNull", R"([null,null,null,null,null,null,null,null])",
                   "invalid type: null, expected a string"}),
    decode_case_name);

TEST(PrintRequest, ArrayFormDecodesLikeTheObject) {
  // The array form has no names, so position decides: mode is first, text fifth, openDrawer
  // seventh and copies eighth. Moving a member of the request would change the meaning of such
  // arrays.
  auto from_array =
      decode_print_request(read_req(R"(["tcp",null,null,null,"Hola",null,true,2])", print_request_members()));
  auto from_object = decode_print_request(
      read_req(R"({"mode":"tcp","text":"Hola","openDrawer":true,"copies":2})", print_request_members()));
  // Both must hold a value before the loop below takes their addresses.
  ASSERT_TRUE(from_array && from_object);
  for (const auto* r : {&*from_array, &*from_object}) {
    EXPECT_EQ(r->mode, "tcp");
    EXPECT_EQ(r->text, "Hola");
    EXPECT_EQ(r->openDrawer, true);
    EXPECT_EQ(r->copies, 2);
    // This tests presence, not content: the nulls of the array and the members left out of the
    // object must both end up as empty optionals.
    EXPECT_FALSE(r->printerIp || r->printerPort || r->printerName || r->rawBase64);
  }
}

// Decoding neither trims nor changes case, and a blank or empty text is a present value, not an
// absent one. That difference reaches the commands, where an empty address does not bring in the
// default.
TEST(PrintRequest, TextsKeptExactly) {
  auto r = decode_print_request(
      read_req(R"({"mode":" TCP ","printerIp":"  ","printerName":"","text":"Año\n"})", print_request_members()));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->mode, " TCP ");
  EXPECT_EQ(r->printerIp, "  ");
  EXPECT_EQ(r->printerName, "");
  // The JSON sits in a raw literal, so its \n is an escape that the JSON reader turns into a real
  // line feed.
  EXPECT_EQ(r->text, "Año\n");
}

TEST(CashDrawerRequest, Forms) {
  // A null fault means the input must decode. The case with only printerPort 70000 has two faults,
  // the port above 65535 and the missing mode; the port is reported because missing members are
  // looked for after the present ones are decoded.
  struct Case {
    const char* req;
    const char* fault;
  } cases[] = {
      {R"({"mode":"spooler"})", nullptr},
      {R"(["x",null,null,"Caja"])", nullptr},
      {R"([])", "invalid length 0, expected struct CashDrawerRequest with 4 elements"},
      {R"(["x",null,null])", "invalid length 3, expected struct CashDrawerRequest with 4 elements"},
      {R"(["x",null,null,null,null])", "invalid length 5, expected fewer elements in array"},
      {R"(true)", "invalid type: boolean `true`, expected struct CashDrawerRequest"},
      {R"({"printerPort":70000})", "invalid value: integer `70000`, expected u16"},
      {R"({"printerName":"A"})", "missing field `mode`"},
      // Members of the print request that the drawer does not have are unknown, whatever their value.
      {R"({"mode":"tcp","copies":-5,"text":1})", nullptr},
  };
  for (const auto& c : cases) {
    auto r = decode_cash_drawer_request(read_req(c.req, cash_drawer_request_members()));
    if (c.fault == nullptr) {
      // The streamed message is evaluated only when the check fails, so error() is not called on a
      // result that holds a value.
      EXPECT_TRUE(r.has_value()) << c.req << ": " << r.error();
    } else {
      // ASSERT leaves the whole test, since error() must not be read from a result that holds a
      // value; the remaining cases are then not run.
      ASSERT_FALSE(r.has_value()) << c.req;
      EXPECT_EQ(r.error(), c.fault) << c.req;
    }
  }
  // The loop checks only that this array is accepted; here its fourth element is shown to land in
  // printerName.
  auto r = decode_cash_drawer_request(read_req(R"(["x",null,null,"Caja"])", cash_drawer_request_members()));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->printerName, "Caja");
}

TEST(PrintResult, EncodedInFixedOrder) {
  // The order is ok, bytesSent, mode, detail. The values are given by position, so this call also
  // depends on the field order of the result type.
  EXPECT_EQ(encode_print_result({true, 200, "tcp", "Impreso por TCP 192.168.1.200:9100"}),
            R"({"ok":true,"bytesSent":200,"mode":"tcp","detail":"Impreso por TCP 192.168.1.200:9100"})");
  EXPECT_EQ(encode_print_result({true, 10, "a\"b\\", "Pulso\n"}),
            R"({"ok":true,"bytesSent":10,"mode":"a\"b\\","detail":"Pulso\n"})");
}

}  // namespace
}  // namespace corvela::peripherals

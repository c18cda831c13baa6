/*
 * Runs scale frames through parse_scale_frame and compares the whole reading with the one a table
 * row describes. A row passes through expected_of on one side and the parser on the other, and the
 * two meet in one equality check, so weight, unit, stability, raw text and error are pinned
 * together. Separate tests add the sign of a negative zero, input that is not valid UTF-8, and the
 * number normaliser on its own.
 */
#include "peripherals/scale_frame.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "text/utf8.h"

namespace corvela::peripherals {
namespace {

struct FrameCase {
  // Also becomes the GoogleTest case name, so it must be unique in the table and made of letters
  // and digits only.
  const char* name;
  // A std::string and not a C string because some frames hold NUL bytes: "\r\n\0\r\0\n" is built
  // with its length of 6 and would otherwise end after two bytes.
  std::string frame;
  // A good reading when error is empty; otherwise only raw and error are looked at (the rest is fixed).
  const char* error;
  // Kilograms rounded to the gram, whatever the unit: 0.532 lb is 0.2413 kg, so 0.241 is expected,
  // and 2.1 g gives 0.002.
  double weight;
  // The unit recognised in the frame, not the unit of weight. Rows with none that is recognised,
  // such as "12." or "3 oz", expect "kg" and an unconverted number.
  const char* unit;
  bool stable;
  // The frame after NULs are removed and its ends trimmed; blanks inside stay as they came. Error
  // rows check it too.
  std::string raw;
};

ScaleReading expected_of(const FrameCase& c) {
  ScaleReading r;
  r.raw = c.raw;
  // Reads the first character, so error must point to a string and may not be null.
  if (*c.error) {
    r.error = c.error;
    // Returns with ok, weightKg, unit and stable still at the ScaleReading defaults, so a failed
    // parse has to leave them there as well.
    return r;
  }
  r.ok = true;
  r.weightKg = c.weight;
  r.unit = c.unit;
  r.stable = c.stable;
  return r;
}

class ScaleFrames : public testing::TestWithParam<FrameCase> {};

TEST_P(ScaleFrames, Reading) {
  const FrameCase& c = GetParam();
  const ScaleReading got = parse_scale_frame(c.frame);
  EXPECT_EQ(got, expected_of(c)) << encode_scale_reading(got);
}

const char* const kGood = "";
// The texts are literals, so their views end in a NUL.
const char* const kNoReply = kScaleNoReply.data();
// Expected when the text has neither a digit nor a sign to start a number.
const char* const kNoNumber = kScaleNoNumber.data();
// Expected when a sign starts the number but no digit follows. Spaces after the sign are skipped,
// a tab is not, and the search does not move on: "-kg 5" fails despite its 5.
const char* const kNoDigits = kScaleNoDigits.data();
// Expected when a number was found but cannot be a weight: negative, with two decimal points, or
// too large.
const char* const kBad = kScaleBadNumber.data();

// The number begins at the first digit or sign, so "N1 ST 2.000kg" weighs 1 and ".5" weighs 5. The
// size limit applies twice: 309 nines exceed the double range at once, while 1 followed by 306
// zeros fits but overflows when multiplied by 1000 to round to grams.
INSTANTIATE_TEST_SUITE_P(
    Table, ScaleFrames,
    testing::Values(FrameCase{"SignAndBlanksBeforeNumber", "ST,GS,+  1.250kg\r\n", kGood, 1.25, "kg", true,
                              "ST,GS,+  1.250kg"},
                    FrameCase{"UnstablePounds", "US,GS,  0.532lb", kGood, 0.241, "lb", false, "US,GS,  0.532lb"},
                    FrameCase{"GramsAfterBlank", "  125 G", kGood, 0.125, "g", true, "125 G"},
                    FrameCase{"CommaIsDecimalPoint", "S D   12,5 kg", kGood, 12.5, "kg", true, "S D   12,5 kg"},
                    FrameCase{"LowerCaseMotionMark", "us 1.000 kg", kGood, 1.0, "kg", false, "us 1.000 kg"},
                    FrameCase{"UnstableAnywhere", "1.000 kg unstable", kGood, 1.0, "kg", false, "1.000 kg unstable"},
                    FrameCase{"MovAnywhere", "W 2.5kg mov", kGood, 2.5, "kg", false, "W 2.5kg mov"},
                    FrameCase{"UsOnlyAtTheStart", "GS US 2kg", kGood, 2.0, "kg", true, "GS US 2kg"},
                    FrameCase{"NegativeRefused", "-1.5 kg", kBad, 0, "", false, "-1.5 kg"},
                    FrameCase{"NegativeZeroPasses", "-0.000 kg", kGood, -0.0, "kg", true, "-0.000 kg"},
                    FrameCase{"UnitAlone", "KG", kNoNumber, 0, "", false, "KG"},
                    FrameCase{"SignBlankPoint", "+ .", kNoDigits, 0, "", false, "+ ."},
                    FrameCase{"SignBlankSign", "+ -2", kNoDigits, 0, "", false, "+ -2"},
                    FrameCase{"SignTabDigit", "+\t5", kNoDigits, 0, "", false, "+\t5"},
                    FrameCase{"SignThenLetter", "-kg 5", kNoDigits, 0, "", false, "-kg 5"},
                    FrameCase{"SignAtTheEnd", "ST,GS,+", kNoDigits, 0, "", false, "ST,GS,+"},
                    FrameCase{"TwoPoints", "1.250,00 kg", kBad, 0, "", false, "1.250,00 kg"},
                    FrameCase{"PointAfterNumber", "12.", kGood, 12.0, "kg", true, "12."},
                    FrameCase{"SignPointDigit", "+.5", kGood, 0.5, "kg", true, "+.5"},
                    FrameCase{"PointOutsideNumber", ".5", kGood, 5.0, "kg", true, ".5"},
                    FrameCase{"BlankAfterDigitEndsNumber", "1 250 kg", kGood, 1.0, "kg", true, "1 250 kg"},
                    FrameCase{"GramosAreGrams", "2.1 GRAMOS", kGood, 0.002, "g", true, "2.1 GRAMOS"},
                    FrameCase{"GrIsGrams", "500gr", kGood, 0.5, "g", true, "500gr"},
                    FrameCase{"LibrasAreNotPounds", "0.75 LIBRAS", kGood, 0.75, "kg", true, "0.75 LIBRAS"},
                    FrameCase{"OuncesUntested", "3 oz", kGood, 3.0, "kg", true, "3 oz"},
                    FrameCase{"HalfGramAwayFromZero", "0.0005", kGood, 0.001, "kg", true, "0.0005"},
                    FrameCase{"PoundsRounded", "1 LB", kGood, 0.454, "lb", true, "1 LB"},
                    FrameCase{"ControlBytesStay",
                              "\x02"
                              "1.5kg\x03",
                              kGood, 1.5, "kg", true,
                              "\x02"
                              "1.5kg\x03"},
                    FrameCase{"OnlyLineEndsAndNul", std::string("\r\n\0\r\0\n", 6), kNoReply, 0, "", false, ""},
                    FrameCase{"NulInsideRemoved",
                              std::string("1.\0"
                                          "5kg",
                                          6),
                              kGood, 1.5, "kg", true, "1.5kg"},
                    FrameCase{"UnicodeSpacesTrimmed", "\u00a0\u3000 7kg\u2029\x0b", kGood, 7.0, "kg", true, "7kg"},
                    // The motion mark is looked for after Unicode upper-casing: the long s is an S.
                    FrameCase{"UnicodeUpperCasing", "u\u017f 1kg", kGood, 1.0, "kg", false, "u\u017f 1kg"},
                    FrameCase{"ReplacementCharacterSkipped",
                              "\xEF\xBF\xBD"
                              "3kg",
                              kGood, 3.0, "kg", true,
                              "\xEF\xBF\xBD"
                              "3kg"},
                    FrameCase{"StrayDigitTakenAsWeight", "N1 ST 2.000kg", kGood, 1.0, "kg", true, "N1 ST 2.000kg"},
                    FrameCase{"SecondSignEndsNumber", "5-3kg", kGood, 5.0, "kg", true, "5-3kg"},
                    // A number too large for a double is not a weight (it would read as infinity and show as null).
                    FrameCase{"TooLargeForDouble", std::string(309, '9') + " kg", kBad, 0, "", false,
                              std::string(309, '9') + " kg"},
                    FrameCase{"FiniteButInfiniteInGrams", "1" + std::string(306, '0'), kBad, 0, "", false,
                              "1" + std::string(306, '0')},
                    FrameCase{"BelowDoubleRangeIsZero", "0." + std::string(400, '0') + "1kg", kGood, 0.0, "kg", true,
                              "0." + std::string(400, '0') + "1kg"}),
    [](const auto& info) { return std::string(info.param.name); });

// Comparing doubles with == calls -0.0 and 0.0 equal, so the sign is checked through signbit and
// the encoded text.
TEST(ScaleFrame, NegativeZeroKeepsItsSign) {
  const ScaleReading r = parse_scale_frame("-0.000 kg");
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(std::signbit(r.weightKg));
  EXPECT_EQ(encode_scale_reading(r),
            R"({"ok":true,"weightKg":-0.0,"unit":"kg","stable":true,"raw":"-0.000 kg","error":null})");
}

TEST(ScaleFrame, InvalidUtf8ReachesRawAsReplacement) {
  // The literal is split because a hex escape takes every hex digit after it: "\xff1" would be one
  // escape. The final 0xC3 opens a two-byte sequence that never ends.
  const std::string bytes =
      "\xff"
      "1.5kg \xC3";
  const ScaleReading r = parse_scale_frame(text::utf8_lossy(bytes));
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.raw,
            "\xEF\xBF\xBD"
            "1.5kg \xEF\xBF\xBD");
  EXPECT_EQ(r.weightKg, 1.5);
}

TEST(ScaleFrame, NormalizeDropsWhiteSpaceAndTurnsCommas) {
  EXPECT_EQ(normalize_scale_number("+  1,250"), "+1.250");
  // Tab, no-break space and line separator all go, but the trailing point stays: the function
  // rewrites characters and does not judge whether the result is a number.
  EXPECT_EQ(normalize_scale_number("1\t2\u00a03\u20284,5."), "1234.5.");
  // A byte that is not UTF-8 passes through unchanged.
  EXPECT_EQ(normalize_scale_number("a,b\xff"), "a.b\xff");
}

}  // namespace
}  // namespace corvela::peripherals

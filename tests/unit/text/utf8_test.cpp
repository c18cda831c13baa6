// The one UTF-8 decoder: each maximal ill-formed subpart is one U+FFFD, as the Encoding Standard
// decodes; the strict check, the lossy text, the code points and the code point at a time agree.

#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace corvela::text {
namespace {

// The expected text also serves as the validity verdict: input and expected are equal exactly when
// the input is well formed.
struct Utf8Case {
  const char* name;
  std::string input;
  std::string expected;  // the lossy text
};

// Prints the name instead of the bytes, which may be ill-formed.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.name; }

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, ReplacedLikeTheEncodingStandard) {
  const Utf8Case& c = GetParam();
  EXPECT_EQ(utf8_lossy(c.input), c.expected);
  // ReplacementCharacterItself shows why the texts are compared instead of searching for U+FFFD:
  // that input contains it and is valid.
  EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
  // Code points and code point at a time: the same sequences, encoded back to the lossy text.
  EXPECT_EQ(to_utf8(to_code_points(c.input)), c.expected);
  std::string stepped;
  for (std::size_t i = 0; i < c.input.size();) {
    const Utf8Sequence sequence = decode_utf8(c.input, i);
    // A length of zero would keep the loop in place for ever, and one past the end would claim
    // bytes that do not exist.
    ASSERT_GE(sequence.length, 1U);
    ASSERT_LE(i + sequence.length, c.input.size());
    // U+FFFD comes out both for an ill-formed sequence and for a real EF BF BD, so the input bytes
    // decide which it was. In "a", 80, "b" the step at index 1 gives U+FFFD with valid false.
    EXPECT_EQ(sequence.valid, sequence.code_point != kReplacementCharacter || c.input.substr(i, 3) == "\xEF\xBF\xBD");
    append_utf8(stepped, sequence.code_point);
    i += sequence.length;
  }
  EXPECT_EQ(stepped, c.expected);
}

// A std::string, so that + joins it with the literals below.
const std::string kFffd = "\xEF\xBF\xBD";

// Counts follow from which bytes may come next. F0 9F 98 is a proper start of a sequence, so cut
// short it gives one U+FFFD. After E0 the byte 80 is not allowed, so E0 80 AF gives three. Nul
// passes its length, since a plain literal would end at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Decoding,
    ::testing::Values(Utf8Case{"Ascii", "abc", "abc"},
                      Utf8Case{"ValidMultibyte", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                               "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
                      Utf8Case{"ReplacementCharacterItself", kFffd, kFffd},
                      Utf8Case{"LoneContinuation",
                               "a\x80"
                               "b",
                               "a" + kFffd + "b"},
                      Utf8Case{"InvalidLeadBytes", "\xC0\xC1\xF5\xFF", kFffd + kFffd + kFffd + kFffd},
                      Utf8Case{"OverlongSlash", "\xC0\xAF", kFffd + kFffd},
                      Utf8Case{"OverlongThreeByte", "\xE0\x80\xAF", kFffd + kFffd + kFffd},
                      Utf8Case{"OverlongFourByte", "\xF0\x8F\xBF\xBF", kFffd + kFffd + kFffd + kFffd},
                      Utf8Case{"Surrogate", "\xED\xA0\x80", kFffd + kFffd + kFffd},
                      Utf8Case{"AboveMaximum", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},
                      Utf8Case{"LargestCodePoint", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
                      Utf8Case{"TruncatedAtEnd", "a\xF0\x9F\x98", "a" + kFffd},
                      Utf8Case{"TruncatedBeforeAscii", "\xE2\x82z", kFffd + "z"},
                      Utf8Case{"TruncatedBeforeLead", "\xE2\xC3\xA9", kFffd + "\xC3\xA9"},
                      Utf8Case{"Nul", std::string("a\0b", 3), std::string("a\0b", 3)}),
    [](const ::testing::TestParamInfo<Utf8Case>& info) { return std::string(info.param.name); });

TEST(Utf8Encoding, SurrogatesAndValuesPastUnicodeBecomeTheReplacementCharacter) {
  EXPECT_EQ(to_utf8(U"\u00e9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(to_utf8(std::u32string{0xD800, 0x110000, 0x7F}), kFffd + kFffd + "\x7F");
}

}  // namespace
}  // namespace corvela::text

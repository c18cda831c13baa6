#include "text/unicode_text.h"
#include "text/utf8.h"

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace corvela::text {
namespace {

TEST(UnicodeText, TrimUpperAndLossyUtf8) {
  EXPECT_EQ(trim_white_space("\u0085\t COM3 \u00a0"), "COM3");
  EXPECT_EQ(trim_white_space(" \xff "), "\xff");
  EXPECT_EQ(trim_white_space("\u200b x"), "\u200b x");  // zero-width space is not White_Space
  EXPECT_EQ(to_upper("mettler"), "METTLER");
  EXPECT_EQ(to_upper("stra\u00dfe i"), "STRASSE I");
  EXPECT_EQ(to_upper("\u01c6"), "\u01c4");
  // One U+FFFD per maximal ill-formed subpart: a truncated 3-byte sequence is one, a surrogate three.
  EXPECT_EQ(utf8_lossy(std::string_view("a\xE2\x82"
                                        "b")),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy(std::string_view("\xED\xA0\x80")), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(utf8_lossy(std::string_view("\xF0\x9F\x98\x80")), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace corvela::text

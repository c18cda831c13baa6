/*
 * Runs parse_semver over a table of accepted texts, a table of refused ones and a few single
 * cases. An accepted text is compared with a whole SemVer, so a part that is absent has to come
 * back as an empty string. A refused text must give an error that quotes it, and two messages are
 * pinned word for word. Each table drives one parameterized test, so a new case is just a new row.
 */
#include "manifest/semver.h"

#include <gtest/gtest.h>

namespace corvela::manifest {
namespace {

// The inner braces fill SemVer in order: three numbers, the pre-release, then the build metadata.
struct Valid {
  const char* text;
  SemVer expected;
};

class SemVerValid : public ::testing::TestWithParam<Valid> {};

TEST_P(SemVerValid, Parses) {
  const auto parsed = parse_semver(GetParam().text);
  // The streamed message is evaluated only on failure, so error() is not called on a result that
  // holds a value.
  ASSERT_TRUE(parsed.has_value()) << GetParam().text << ": " << parsed.error();
  EXPECT_EQ(*parsed, GetParam().expected);
}

// The last row is 2^64 - 1, the largest number a component can hold; one more is in the refused
// table.
INSTANTIATE_TEST_SUITE_P(
    Table, SemVerValid,
    ::testing::Values(Valid{"2.0.0", {2, 0, 0, "", ""}}, Valid{"0.0.0", {0, 0, 0, "", ""}},
                      Valid{"10.20.30", {10, 20, 30, "", ""}}, Valid{"1.0.0-alpha", {1, 0, 0, "alpha", ""}},
                      Valid{"1.0.0-alpha.1", {1, 0, 0, "alpha.1", ""}}, Valid{"1.0.0-0.3.7", {1, 0, 0, "0.3.7", ""}},
                      Valid{"1.0.0-x.7.z.92", {1, 0, 0, "x.7.z.92", ""}},
                      // A leading zero is only forbidden in purely numeric pre-release identifiers.
                      Valid{"1.0.0-0A.is.legal", {1, 0, 0, "0A.is.legal", ""}},
                      Valid{"1.0.0-alpha-a.b-c", {1, 0, 0, "alpha-a.b-c", ""}}, Valid{"1.0.0---", {1, 0, 0, "--", ""}},
                      Valid{"1.0.0+20130313144700", {1, 0, 0, "", "20130313144700"}},
                      // Build metadata may have leading zeros and hyphens.
                      Valid{"1.0.0+001", {1, 0, 0, "", "001"}},
                      Valid{"1.0.0+21AF26D3----117B344092BD", {1, 0, 0, "", "21AF26D3----117B344092BD"}},
                      Valid{"1.0.0-beta+exp.sha.5114f85", {1, 0, 0, "beta", "exp.sha.5114f85"}},
                      // The first '+' ends the pre-release, so a '-' after it belongs to the build.
                      Valid{"1.0.0+build-1", {1, 0, 0, "", "build-1"}},
                      Valid{"18446744073709551615.0.0", {18446744073709551615ULL, 0, 0, "", ""}}));

class SemVerInvalid : public ::testing::TestWithParam<const char*> {};

TEST_P(SemVerInvalid, IsRefusedNamingTheText) {
  const auto parsed = parse_semver(GetParam());
  ASSERT_FALSE(parsed.has_value()) << GetParam();
  // The quotes matter for the empty text: the search is then for two quote characters, not for an
  // empty string, which find would report in any message.
  const std::string quoted = std::string("\"").append(GetParam()).append("\"");
  EXPECT_NE(parsed.error().find(quoted), std::string::npos) << parsed.error();
}

// 18446744073709551616 has as many digits as the largest accepted number, so counting digits would
// not be enough to refuse it.
INSTANTIATE_TEST_SUITE_P(Table, SemVerInvalid,
                         ::testing::Values("", "2", "2.0", "2.0.0.0", "v2.0.0", " 2.0.0", "2.0.0 ", "2..0", "2.0.",
                                           ".2.0.0", "01.0.0", "2.00.0", "2.0.01", "-2.0.0", "2.0.-1", "2.0.0-",
                                           "2.0.0+", "2.0.0-01", "2.0.0-alpha..1", "2.0.0-alpha.", "2.0.0-alpha_1",
                                           "2.0.0+a..b", "2.0.0+a+b", "2.0.0-é", "2.a.0", "18446744073709551616.0.0",
                                           "99999999999999999999.0.0"));

TEST(SemVer, MessageSaysWhatIsWrong) {
  EXPECT_EQ(parse_semver("2.0").error(), "versión \"2.0\" no válida: falta la versión de parche");
  EXPECT_EQ(parse_semver("2.0.01").error(),
            "versión \"2.0.01\" no válida: la versión de parche con ceros a la izquierda");
}

TEST(SemVer, EmbeddedNulIsNotAVersion) {
  using namespace std::string_view_literals;
  // The sv suffix keeps the length, here 6 with the NUL. Passed as a plain C string, the text
  // would end at the NUL and read as the valid "2.0.0".
  EXPECT_FALSE(parse_semver("2.0.0\0"sv).has_value());
  EXPECT_FALSE(parse_semver("2.0.0-a\0b"sv).has_value());
}

}  // namespace
}  // namespace corvela::manifest

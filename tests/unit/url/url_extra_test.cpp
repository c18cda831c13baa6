// Our own cases beside the web-platform-tests data: huge inputs, invalid UTF-8, IPv4 and IPv6
// forms, long runs of dots and slashes, and the helpers other modules call directly.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "url/host.h"
#include "url/percent_encode.h"
#include "url/url.h"

namespace corvela::url {
namespace {

// Builds the large inputs and the expected results below. The exact reserve means even the
// 10-million-byte path takes one allocation, so the time a huge test needs is spent in the parser
// and not in growing the string.
std::string repeat(std::string_view piece, std::size_t count) {
  std::string out;
  out.reserve(piece.size() * count);
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

// Folds a parse failure into nullopt, so one EXPECT_EQ checks both that the input parses and what
// it serializes to, or that it fails.
std::optional<std::string> href_of(std::string_view input) {
  const auto url = parse(input);
  return url ? std::optional<std::string>(url->href()) : std::nullopt;
}

// --- Huge inputs: each must finish quickly (linear work) and give the exact result. -------------

constexpr std::size_t kHuge = 1'000'000;

TEST(UrlHugeInput, LongPathIsKeptWhole) {
  const auto url = parse("https://example.com/" + repeat("a", 10 * kHuge));
  ASSERT_TRUE(url);
  // The extra 1 is the slash that starts the path.
  EXPECT_EQ(url->pathname().size(), 10 * kHuge + 1);
}

TEST(UrlHugeInput, ManyEmptySegments) {
  const auto url = parse("http://h" + repeat("/", kHuge));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path.size(), kHuge);
  EXPECT_EQ(url->pathname(), repeat("/", kHuge));
}

TEST(UrlHugeInput, ManyDotDotSegmentsClimbToRoot) {
  // The first "../" removes "b" and the second "a"; the other 999,998 find an empty path and must
  // leave it empty instead of failing.
  EXPECT_EQ(href_of("http://h/a/b/" + repeat("../", kHuge) + "x"), "http://h/x");
  EXPECT_EQ(href_of("http://h/" + repeat("./", kHuge) + "x"), "http://h/x");
  // A percent-encoded dot counts as a dot in either letter case, so "%2e%2E" climbs just like
  // "..".
  EXPECT_EQ(href_of("http://h/" + repeat("%2e%2E/", kHuge) + "x"), "http://h/x");
}

TEST(UrlHugeInput, DriveLetterSurvivesDotDotRuns) {
  // For a file URL, ".." removes "a" but stops at a drive letter that is the first and sole
  // segment, so "C:" stays however many follow.
  EXPECT_EQ(href_of("file:///C:/a/" + repeat("../", kHuge) + "x"), "file:///C:/x");
}

TEST(UrlHugeInput, TabsAndNewlinesEverywhereAreDropped) {
  // Tabs, line feeds and carriage returns are dropped before the states see the text, so they may
  // even split the scheme and the host. Each four-byte "a\t\r\n" shrinks to a single "a".
  const std::string noisy = "ht\ttp://exa\nmple.com/" + repeat("a\t\r\n", kHuge);
  const auto url = parse(noisy);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, "example.com");
  EXPECT_EQ(url->pathname(), "/" + repeat("a", kHuge));
}

TEST(UrlHugeInput, LeadingAndTrailingControlsAreTrimmed) {
  // Trimming takes spaces and control bytes up to 0x1F off both ends in any mixture. Here they
  // alternate, so a trim that handled one kind and then the other would stop early.
  const auto url = parse(repeat(" \x01", kHuge) + "http://h/p" + repeat("\x1f ", kHuge));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "http://h/p");
}

TEST(UrlHugeInput, ManyAtSignsGoIntoTheUsername) {
  const auto url = parse("http://" + repeat("a@", kHuge) + "host/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, "host");
  // The last "@" ends the userinfo and the earlier ones belong to it, encoded: "a@a@a@host" gives
  // the username "a%40a%40a". One million "a@" pairs therefore leave kHuge - 1 encoded signs.
  // Reading the userinfo again from its start at every "@" would take quadratic time.
  EXPECT_EQ(url->username, "a" + repeat("%40a", kHuge - 1));
}

TEST(UrlHugeInput, ManyColonsGoIntoThePassword) {
  const auto url = parse("http://u" + repeat(":", kHuge) + "@host/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->username, "u");
  // The first colon separates username from password; the rest are password text and become "%3A".
  // With three colons, "u:::@host" has the password "%3A%3A".
  EXPECT_EQ(url->password, repeat("%3A", kHuge - 1));
}

// Leading zeros add nothing to the port, however many there are, and 80 then disappears as the
// default port of http. The run of nines must be refused as soon as it passes 65535; a counter
// left to wrap around could land on a valid port again.
TEST(UrlHugeInput, LongPortDigitsSaturate) {
  EXPECT_EQ(href_of("http://h:" + repeat("0", kHuge) + "81/"), "http://h:81/");
  EXPECT_EQ(href_of("http://h:" + repeat("0", kHuge) + "80/"), "http://h/");
  EXPECT_EQ(href_of("http://h:" + repeat("9", kHuge) + "/"), std::nullopt);
}

TEST(UrlHugeInput, LongNumericHosts) {
  EXPECT_EQ(href_of("http://" + repeat("1", kHuge) + "/"), std::nullopt);  // overflows an IPv4 address
  // The length of a number does not matter, its value does: a million zeros and a 1 in hexadecimal
  // are still 1, which fills the last byte of the address.
  EXPECT_EQ(href_of("http://0x" + repeat("0", kHuge) + "1/"), "http://0.0.0.1/");
  EXPECT_EQ(href_of("http://" + repeat("0", kHuge) + "/"), "http://0.0.0.0/");  // octal zero
  EXPECT_EQ(href_of("http://" + repeat("1.", kHuge) + "/"), std::nullopt);      // too many parts
}

// No DNS length limit is applied: a host of about three million characters parses and keeps all
// its labels.
TEST(UrlHugeInput, LongAsciiDomainIsLowerCased) {
  const auto url = parse("http://" + repeat("Ab.", kHuge) + "com/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, repeat("ab.", kHuge) + "com");
}

TEST(UrlHugeInput, ManyInternationalLabels) {
  // The literal is split because a hex escape in C++ takes every hex digit that follows it, and
  // the "c" of "cher" is one. Written in one piece, "\xBCc" would be a single escape that does not
  // fit in a char.
  const auto url = parse("http://" +
                         repeat("b\xC3\xBC"
                                "cher.",
                                100'000) +
                         "de/");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->host, repeat("xn--bcher-kva.", 100'000) + "de");
}

TEST(UrlHugeInput, BidiRuleSpansTheWholeLongDomain) {
  // A right-to-left label anywhere makes the Bidi rule apply to every label, also to one far
  // away: "1x" starts with a digit, which an LTR label of a Bidi domain name may not.
  const std::string filler = repeat("a.", 50'000);
  EXPECT_FALSE(parse("http://\xD9\x8A." + filler + "1x/"));
  // With the right-to-left label last, "1x" has already gone by when the domain turns out to be a
  // Bidi one. A check that walks the labels once and applies the rule from there on would accept
  // it.
  EXPECT_FALSE(parse("http://1x." + filler + "\xD9\x8A/"));
  // The counterpart: U+00FC is a left-to-right letter, so the domain is international but not a
  // Bidi domain, and a label may start with a digit.
  const auto ltr = parse("http://\xC3\xBC." + filler + "1x/");
  ASSERT_TRUE(ltr);
  EXPECT_EQ(ltr->host, "xn--tda." + filler + "1x");
  // The domain ends in U+3002, the ideographic full stop, which the mapping turns into an ordinary
  // "."; hence the trailing dot in the expected host. The filler and "x" start with letters, so
  // they satisfy the Bidi rule.
  const auto rtl = parse("http://\xD9\x8A." + filler + "x\xE3\x80\x82/");
  ASSERT_TRUE(rtl);
  EXPECT_EQ(rtl->host, "xn--mhb." + filler + "x.");
}

TEST(UrlHugeInput, OverlongInternationalLabelFailsCleanly) {
  // ICU refuses to Punycode-encode a label of more than 1000 code points (which bounds the
  // encoder's work); the URL then fails instead of taking quadratic time.
  EXPECT_TRUE(parse("http://" + repeat("\xC3\xBC", 1000) + "/"));
  EXPECT_FALSE(parse("http://" + repeat("\xC3\xBC", kHuge) + "/"));
}

// Each source character is encoded a single time: a space becomes "%20", and its percent sign is
// not encoded again into "%2520". Space belongs to the query set and the backtick to the fragment
// set.
TEST(UrlHugeInput, LongQueryAndFragmentAreEncodedOnce) {
  const auto url = parse("http://h/?" + repeat(" ", kHuge) + "#" + repeat("`", kHuge));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->query, repeat("%20", kHuge));
  EXPECT_EQ(url->fragment, repeat("%60", kHuge));
}

TEST(UrlHugeInput, LongOpaquePathWithSpaces) {
  const auto url = parse("mailto:" + repeat(" x", kHuge) + " ?q");
  ASSERT_TRUE(url);
  // An opaque path keeps its inner spaces raw; just the one directly before "?" is encoded. Left
  // raw, it would be trimmed as trailing space if the URL were serialized without its query and
  // parsed again.
  EXPECT_EQ(url->opaque_path, repeat(" x", kHuge) + "%20");
  EXPECT_EQ(url->query, "q");
}

// An address has at most eight pieces, so the first literal fails at its ninth. The second fails
// at the third colon, since "::" may appear once and a piece must follow it. Neither needs a scan
// of the remaining text.
TEST(UrlHugeInput, LongIpv6LiteralFails) {
  EXPECT_FALSE(parse("http://[" + repeat("1:", kHuge) + "1]/"));
  EXPECT_FALSE(parse("http://[" + repeat(":", kHuge) + "]/"));
}

// --- Invalid UTF-8 in URLs reads as U+FFFD (tests/unit/text/utf8_test.cpp has the decoder) ---------

TEST(UrlInvalidUtf8, ComponentsCarryEncodedReplacementCharacter) {
  // The three parts show how many U+FFFD an invalid sequence yields. 0xFF gives one. 0xC3 is a
  // lead byte cut short, which gives one and must not swallow the "#". ED A0 80 would be a
  // surrogate, so no byte of it fits the one before, and it gives three.
  const auto url = parse("https://example.com/\xFF?\xC3#\xED\xA0\x80");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD");
  EXPECT_EQ(url->search(), "?%EF%BF%BD");
  EXPECT_EQ(url->hash(), "#%EF%BF%BD%EF%BF%BD%EF%BF%BD");
}

TEST(UrlInvalidUtf8, UserinfoAndOpaqueParts) {
  EXPECT_EQ(href_of("https://\xFE:\xFF@h/"), "https://%EF%BF%BD:%EF%BF%BD@h/");
  // The host of a non-special scheme is opaque: invalid bytes in it are encoded as U+FFFD, where a
  // domain would be refused.
  EXPECT_EQ(href_of("foo://\x80/"), "foo://%EF%BF%BD/");
  EXPECT_EQ(href_of("mailto:\x80"), "mailto:%EF%BF%BD");
}

TEST(UrlInvalidUtf8, DomainWithReplacementCharacterFails) {
  // U+FFFD is disallowed in domains, raw or after percent-decoding.
  EXPECT_FALSE(parse("https://\xFF.com/"));
  EXPECT_FALSE(parse("https://%FF.com/"));
  // Percent-decoding comes first and UTF-8 decoding second, so "%C3" turns into a lead byte with
  // "." after it, which is no valid sequence and reads as U+FFFD.
  EXPECT_FALSE(parse("https://a%C3.com/"));
}

TEST(UrlInvalidUtf8, InvalidBytesBeforeTheSchemeFailWithoutBase) {
  // A scheme must start with an ASCII letter. U+FFFD is none, so the whole text is taken as
  // relative, and without a base that is a failure. The same byte resolves below as a path segment
  // under "/dir/".
  EXPECT_FALSE(parse("\xFFhttp://h/"));
  const auto base = parse("http://h/dir/");
  ASSERT_TRUE(base);
  const auto relative = parse("\xFF", &*base);
  ASSERT_TRUE(relative);
  EXPECT_EQ(relative->href(), "http://h/dir/%EF%BF%BD");
}

// --- Hosts -----------------------------------------------------------------------------------

struct HostCase {
  std::string input;
  std::optional<std::string> expected;  // nullopt: failure
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// HostCase.
void PrintTo(const HostCase& c, std::ostream* os) { *os << c.input << " -> " << c.expected.value_or("failure"); }

// GoogleTest wants parameter names that are unique and made of letters, digits and underscores.
// The index provides the uniqueness once punctuation has been replaced: "[::1]" at index 2 becomes
// "2____1_".
std::string host_case_name(const ::testing::TestParamInfo<HostCase>& info) {
  std::string name = std::to_string(info.index) + "_";
  // The cast is needed because isalnum has undefined behaviour for negative values, and the UTF-8
  // bytes in some inputs are negative where char is signed.
  for (const char c : info.param.input) name += std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  return name;
}

class SpecialHost : public ::testing::TestWithParam<HostCase> {};

// Runs each case through parse_host, where false means the host is not opaque, and again through a
// whole http URL. The two must agree, so the URL states may neither change the host text on its
// way in nor turn a host failure into a success.
TEST_P(SpecialHost, ParsesToSerialization) {
  EXPECT_EQ(parse_host(GetParam().input, false), GetParam().expected);
  const auto url = parse("http://" + GetParam().input + "/");
  EXPECT_EQ(url ? url->host : std::nullopt, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Ipv6Compression, SpecialHost,
    ::testing::Values(
        HostCase{"[::]", "[::]"}, HostCase{"[0:0:0:0:0:0:0:0]", "[::]"}, HostCase{"[::1]", "[::1]"},
        HostCase{"[0:0:0:0:0:0:0:1]", "[::1]"}, HostCase{"[1::]", "[1::]"}, HostCase{"[1:0:0:0:0:0:0:0]", "[1::]"},
        // the longest run wins; of equal runs, the first
        HostCase{"[1:0:0:2:0:0:0:3]", "[1:0:0:2::3]"}, HostCase{"[1:0:0:2:0:0:3:4]", "[1::2:0:0:3:4]"},
        HostCase{"[0:0:1:0:0:2:0:0]", "[::1:0:0:2:0:0]"},
        // a single zero piece is never compressed
        HostCase{"[1:0:2:3:4:5:6:7]", "[1:0:2:3:4:5:6:7]"}, HostCase{"[1:2:3:4:5:6:7::]", "[1:2:3:4:5:6:7:0]"},
        HostCase{"[::1:2:3:4:5:6:7]", "[0:1:2:3:4:5:6:7]"}, HostCase{"[0001:00:000:0::]", "[1::]"},
        HostCase{"[ABCD:EF01::]", "[abcd:ef01::]"}, HostCase{"[::ffff:127.0.0.1]", "[::ffff:7f00:1]"},
        HostCase{"[::1.2.3.4]", "[::102:304]"}, HostCase{"[1:2:3:4:5:6:1.2.3.4]", "[1:2:3:4:5:6:102:304]"},
        HostCase{"[::0.0.0.0]", "[::]"}, HostCase{"[1::2::3]", std::nullopt},
        HostCase{"[1:2:3:4:5:6:7:8:9]", std::nullopt}, HostCase{"[1:2:3:4:5:6:7]", std::nullopt},
        HostCase{"[:1]", std::nullopt}, HostCase{"[1:]", std::nullopt}, HostCase{"[12345::]", std::nullopt},
        HostCase{"[:::]", std::nullopt}, HostCase{"[1:2:3:4:5:6:7:1.2.3.4]", std::nullopt},
        HostCase{"[::1.2.3]", std::nullopt}, HostCase{"[::1.2.3.4.5]", std::nullopt},
        HostCase{"[::01.2.3.4]", std::nullopt}, HostCase{"[::256.0.0.1]", std::nullopt},
        HostCase{"[::1.2.3.]", std::nullopt}, HostCase{"[::.1.2.3]", std::nullopt}, HostCase{"[::%31]", std::nullopt},
        HostCase{"[::1", std::nullopt}, HostCase{"[]", std::nullopt}, HostCase{"[", std::nullopt}),
    host_case_name);

INSTANTIATE_TEST_SUITE_P(
    Ipv4Forms, SpecialHost,
    ::testing::Values(HostCase{"192.168.1.50", "192.168.1.50"}, HostCase{"127.1", "127.0.0.1"},
                      HostCase{"0x7f.1", "127.0.0.1"}, HostCase{"0X7F.0.0.1", "127.0.0.1"},
                      HostCase{"0177.0.0.1", "127.0.0.1"}, HostCase{"1.65536", "1.1.0.0"},
                      HostCase{"1.2.65535", "1.2.255.255"}, HostCase{"4294967295", "255.255.255.255"},
                      HostCase{"0xffffffff", "255.255.255.255"}, HostCase{"0x", "0.0.0.0"}, HostCase{"0", "0.0.0.0"},
                      HostCase{"1.2.3.4.", "1.2.3.4"}, HostCase{"%31%32%37.1", "127.0.0.1"},
                      HostCase{"\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.1", "127.0.0.1"},  // full-width digits
                      HostCase{"4294967296", std::nullopt}, HostCase{"1.2.3.256", std::nullopt},
                      HostCase{"256.1.1.1", std::nullopt}, HostCase{"1.16777216", std::nullopt},
                      HostCase{"1.2.3.4.5", std::nullopt}, HostCase{"1.2.3.4..", "1.2.3.4.."},
                      HostCase{"09", std::nullopt}, HostCase{"1.2.3.09", std::nullopt}, HostCase{"0x1g", "0x1g"},
                      HostCase{"1..2", std::nullopt},
                      // a domain whose last label is a number must be an address
                      HostCase{"example.1", std::nullopt}, HostCase{"example.0x", std::nullopt},
                      HostCase{"example.09", std::nullopt}, HostCase{"example.1a", "example.1a"},
                      HostCase{"example.0xg", "example.0xg"}, HostCase{"1.example", "1.example"}),
    host_case_name);

// Percent-decoding runs before the check for forbidden characters, so "%25" is refused for the "%"
// it turns into. The soft hyphen, U+00AD, is removed by the mapping; that leaves an empty host,
// which a special scheme does not allow. Empty labels inside a longer domain are kept.
INSTANTIATE_TEST_SUITE_P(Domains, SpecialHost,
                         ::testing::Values(HostCase{"PANEL.Corvela.EXAMPLE", "panel.corvela.example"},
                                           HostCase{"B\xC3\x9C"
                                                    "CHER.de",
                                                    "xn--bcher-kva.de"},
                                           HostCase{"%41.com", "a.com"}, HostCase{"a..b...", "a..b..."},
                                           HostCase{"localhost.", "localhost."}, HostCase{"ex%00ample", std::nullopt},
                                           HostCase{"ex%25ample", std::nullopt}, HostCase{"a%7Fb", std::nullopt},
                                           HostCase{"a<b", std::nullopt}, HostCase{"\xC2\xAD", std::nullopt}),
                         host_case_name);

// An all-ASCII domain is only lowercased, Punycode labels included; one non-ASCII code point sends
// the whole domain through UTS #46, which checks its Punycode labels.
INSTANTIATE_TEST_SUITE_P(AsciiFastPath, SpecialHost,
                         ::testing::Values(HostCase{"XN--A.Example", "xn--a.example"},
                                           HostCase{"xn--pokxncvks.com", "xn--pokxncvks.com"},
                                           HostCase{"%78n--a", "xn--a"}, HostCase{"xn--a.\xC3\xA9", std::nullopt},
                                           HostCase{"xn--bcher-kva.\xC3\xA9", "xn--bcher-kva.xn--9ca"}),
                         host_case_name);

// Where the current IDNA mapping table differs from ICU 72's: ignored code points vanish, the
// remapped ones take their new form; tag characters and U+1806 stay refused.
INSTANTIATE_TEST_SUITE_P(NewerIdnaMappings, SpecialHost,
                         ::testing::Values(HostCase{"a\xE1\x85\x9F"
                                                    "b.com",
                                                    "ab.com"},  // U+115F HANGUL CHOSEONG FILLER
                                           HostCase{"a\xE2\x81\xAA"
                                                    "b.com",
                                                    "ab.com"},  // U+206A
                                           HostCase{"a\xF0\x9D\x85\xBA"
                                                    "b.com",
                                                    "ab.com"},                                // U+1D17A
                                           HostCase{"\xE1\x82\xA0.com", "xn--rkj.com"},       // U+10A0 to U+2D00
                                           HostCase{"\xE1\x83\x85.com", "xn--tlj.com"},       // U+10C5 to U+2D25
                                           HostCase{"\xE2\x84\xB2.com", "xn--73g.com"},       // U+2132 to U+214E
                                           HostCase{"\xF0\xAF\xA4\x9F.com", "xn--hb5j.com"},  // U+2F91F to U+243AB
                                           HostCase{"Stra\xE1\xBA\x9E"
                                                    "e.de",
                                                    "xn--strae-oqa.de"},  // U+1E9E to U+00DF
                                           HostCase{"a\xF3\xA0\x80\x81"
                                                    "b.com",
                                                    std::nullopt},  // U+E0001 LANGUAGE TAG
                                           HostCase{"a\xE1\xA0\x86"
                                                    "b.com",
                                                    std::nullopt}),  // U+1806
                         host_case_name);

// The second argument selects an opaque host: no percent-decoding, no lowercasing, no IDNA, and an
// empty host is valid. Non-ASCII and control bytes are encoded, but a forbidden character such as
// a space or "^" fails instead of being encoded. Square brackets still mean an IPv6 address.
TEST(OpaqueHost, KeepsCaseAndEncodesControls) {
  EXPECT_EQ(parse_host("Ex%41mple", true), "Ex%41mple");
  EXPECT_EQ(parse_host("caf\xC3\xA9", true), "caf%C3%A9");
  EXPECT_EQ(parse_host("a\x7F"
                       "b",
                       true),
            "a%7Fb");
  EXPECT_EQ(parse_host("", true), "");
  EXPECT_EQ(parse_host("[::1]", true), "[::1]");
  EXPECT_EQ(parse_host("a b", true), std::nullopt);
  EXPECT_EQ(parse_host("a^b", true), std::nullopt);
  EXPECT_EQ(parse_host("a|b", true), std::nullopt);
}

struct Ipv4StrictCase {
  std::string input;
  // Address bytes in the order they are written, first part first; nullopt means refused.
  std::optional<std::array<std::uint8_t, 4>> expected;
};

TEST(Ipv4Strict, OnlyFourCanonicalDecimalParts) {
  const std::vector<Ipv4StrictCase> cases = {
      {"192.168.1.50", std::array<std::uint8_t, 4>{192, 168, 1, 50}},
      {"0.0.0.0", std::array<std::uint8_t, 4>{0, 0, 0, 0}},
      {"255.255.255.255", std::array<std::uint8_t, 4>{255, 255, 255, 255}},
      {"127.1", std::nullopt},
      {"0x7f.0.0.1", std::nullopt},
      {"010.0.0.1", std::nullopt},
      {"1.2.3.256", std::nullopt},
      {"1.2.3.4.", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.2.3", std::nullopt},
      {"1..3.4", std::nullopt},
      {" 1.2.3.4", std::nullopt},
      {"1.2.3.4 ", std::nullopt},
      {"+1.2.3.4", std::nullopt},
      {"1.2.3.0004", std::nullopt},
      {"", std::nullopt},
      {"[::1]", std::nullopt},
      {"localhost", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_ipv4_strict(c.input), c.expected) << c.input;
}

// One trailing empty label is dropped before looking, so "a.1." counts but "a.." does not.
// All-digit labels count even when they are no valid number: "a.09" must answer true so that the
// host parser fails on it instead of keeping it as a domain.
TEST(EndsInANumber, LastLabelDecides) {
  for (const char* yes : {"1", "a.1", "a.1.", "a.0x", "a.0x1F", "a.0", "a.09"}) {
    EXPECT_TRUE(ends_in_a_number(yes)) << yes;
  }
  for (const char* no : {"", ".", "a", "a.", "1.a", "a.0xg", "a.1a", "a..", "a.-1"}) {
    EXPECT_FALSE(ends_in_a_number(no)) << no;
  }
}

// --- Long runs of dots and slashes -------------------------------------------------------------

struct HrefCase {
  std::string input;
  // The serialized URL, or nullopt when parsing must fail.
  std::optional<std::string> href;
};

// Cuts both texts to 60 characters, as the inputs run to thousands. substr accepts a count beyond
// the end, so short cases print whole.
void PrintTo(const HrefCase& c, std::ostream* os) {
  *os << c.input.substr(0, 60) << " -> " << c.href.value_or("failure").substr(0, 60);
}

class DotsAndSlashes : public ::testing::TestWithParam<HrefCase> {};

TEST_P(DotsAndSlashes, Normalize) { EXPECT_EQ(href_of(GetParam().input), GetParam().href); }

INSTANTIATE_TEST_SUITE_P(
    Runs, DotsAndSlashes,
    ::testing::Values(HrefCase{"http:" + repeat("/", 1000) + "h/p", "http://h/p"},
                      HrefCase{"http:" + repeat("\\", 1000) + "h\\p", "http://h/p"},
                      HrefCase{"foo:" + repeat("/", 4) + "h/", "foo:////h/"},
                      HrefCase{"foo://h" + repeat("/..", 1000), "foo://h/"}, HrefCase{"foo:/.//p", "foo:/.//p"},
                      HrefCase{"foo:/a/..//p", "foo:/.//p"}, HrefCase{"http://h/a" + repeat("/.", 1000), "http://h/a/"},
                      HrefCase{"http://h/a/" + repeat("...", 1000), "http://h/a/" + repeat("...", 1000)},
                      HrefCase{"http://h/" + repeat("%2e", 3) + "/x", "http://h/%2e%2e%2e/x"},
                      HrefCase{"http://" + repeat(".", 1000) + "/", "http://" + repeat(".", 1000) + "/"},
                      HrefCase{"file:\\\\\\C|\\x", "file:///C:/x"},
                      HrefCase{"file:" + repeat("/", 5) + "x", "file://///x"},
                      HrefCase{"file:///C:/" + repeat("..\\", 1000), "file:///C:/"}),
    [](const ::testing::TestParamInfo<HrefCase>& info) { return std::to_string(info.index); });

// --- Small helpers that other modules rely on --------------------------------------------------

TEST(SchemeTable, DefaultPortsAndSpecialSchemes) {
  EXPECT_EQ(default_port("http"), 80);
  EXPECT_EQ(default_port("https"), 443);
  EXPECT_EQ(default_port("ws"), 80);
  EXPECT_EQ(default_port("wss"), 443);
  EXPECT_EQ(default_port("ftp"), 21);
  // Having no default port does not make a scheme non-special: "file" is special, as checked
  // below.
  EXPECT_EQ(default_port("file"), std::nullopt);
  EXPECT_EQ(default_port("HTTP"), std::nullopt);  // schemes reach here lower-cased
  EXPECT_EQ(default_port("gopher"), std::nullopt);
  EXPECT_TRUE(is_special_scheme("file"));
  EXPECT_FALSE(is_special_scheme("ruzudev"));
  EXPECT_FALSE(is_special_scheme(""));
}

// Most rows come in pairs that mark where two sets part. "%" is left alone in Userinfo, so
// existing triplets survive, but encoded in Component, so the text decodes back to exactly what
// went in. The apostrophe is encoded in queries of special schemes and not in others.
TEST(PercentEncodeSets, EachSetAddsItsOwnBytes) {
  struct Membership {
    char c;
    EncodeSet set;
    bool encoded;
  };
  const Membership table[] = {
      {'~', EncodeSet::C0Control, false},
      {'\x1F', EncodeSet::C0Control, true},
      {'\x7F', EncodeSet::C0Control, true},
      {' ', EncodeSet::C0Control, false},
      {'`', EncodeSet::Fragment, true},
      {'#', EncodeSet::Fragment, false},
      {'#', EncodeSet::Query, true},
      {'`', EncodeSet::Query, false},
      {'\'', EncodeSet::Query, false},
      {'\'', EncodeSet::SpecialQuery, true},
      {'^', EncodeSet::Path, true},
      {'?', EncodeSet::Path, true},
      {'{', EncodeSet::Path, true},
      {'/', EncodeSet::Path, false},
      {'|', EncodeSet::Path, false},
      {'|', EncodeSet::Userinfo, true},
      {'@', EncodeSet::Userinfo, true},
      {'%', EncodeSet::Userinfo, false},
      {'%', EncodeSet::Component, true},
      {'+', EncodeSet::Component, true},
      {'!', EncodeSet::Component, false},
      {'!', EncodeSet::FormUrlencoded, true},
      {'*', EncodeSet::FormUrlencoded, false},
  };
  for (const auto& row : table) {
    // The message prints the byte as a number because a control byte such as 0x1F would not be
    // visible as a character.
    EXPECT_EQ(in_encode_set(static_cast<unsigned char>(row.c), row.set), row.encoded)
        << "byte " << static_cast<int>(row.c) << " set " << static_cast<int>(row.set);
  }
  EXPECT_EQ(percent_encode("a b/\xC3\xA9", EncodeSet::Userinfo), "a%20b%2F%C3%A9");
}

TEST(PercentDecode, OnlyWellFormedTriplets) {
  EXPECT_EQ(percent_decode("%41%62c"), "Abc");
  EXPECT_EQ(percent_decode("%"), "%");
  EXPECT_EQ(percent_decode("%4"), "%4");
  EXPECT_EQ(percent_decode("%4g%zz"), "%4g%zz");
  // The first "%" is followed by "%4", which is not two hex digits, so it is copied and the scan
  // goes on at the next byte. The output is not decoded a second time.
  EXPECT_EQ(percent_decode("%%41"), "%A");
  EXPECT_EQ(percent_decode("100%"), "100%");
  // The expected string is built by count, because a literal "\0" would be read as a C string and
  // compare as empty.
  EXPECT_EQ(percent_decode(std::string("%00", 3)), std::string(1, '\0'));
}

TEST(Origin, BlobTakesTheOriginOfItsHttpUrl) {
  // A failed parse gets its own text, so it cannot be mistaken for the "null" of an opaque origin.
  // "blob:not a url" relies on this: the blob URL itself parses, and just the URL inside it does
  // not.
  const auto origin_of = [](std::string_view input) {
    const auto url = parse(input);
    return url ? url->origin() : std::string("<failure>");
  };
  EXPECT_EQ(origin_of("blob:https://a.example:8443/uuid"), "https://a.example:8443");
  EXPECT_EQ(origin_of("blob:ftp://a.example/uuid"), "null");
  // The lookup goes one level deep: the inner URL has the scheme blob, not http or https, so its
  // own inner URL is not consulted.
  EXPECT_EQ(origin_of("blob:blob:https://a.example/"), "null");
  EXPECT_EQ(origin_of("blob:not a url"), "null");
  EXPECT_EQ(origin_of("ws://h:80/"), "ws://h");
  EXPECT_EQ(origin_of("file:///etc"), "null");
  EXPECT_EQ(origin_of("ruzudev://localhost/index.html"), "null");
}

TEST(ParseWithTextBase, FailsWhenEitherFails) {
  // The base loses its last segment "c", then ".." removes "b", which leaves "/a/" for "x".
  EXPECT_EQ(parse("../x", std::string_view("http://h/a/b/c"))->href(), "http://h/a/x");
  EXPECT_FALSE(parse("../x", std::string_view("not a url")));
  EXPECT_FALSE(parse("http://[", std::string_view("http://h/")));
}

}  // namespace
}  // namespace corvela::url

// Parsing with a state override: how the URL API setters and the URL Pattern canonicalizers
// rewrite one component of an existing URL.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace corvela::url {
namespace {

struct OverrideCase {
  // Becomes the GoogleTest name, so it must be unique in the list and use letters and digits.
  const char* name;
  std::string url;    // the URL before
  std::string value;  // the text parsed with the override
  State state;
  // True does not mean the URL changed. A setter that is refused by rule, such as http to foo,
  // ends the parse early with success and leaves href as it was; false is kept for text the state
  // cannot accept.
  bool ok;           // false: the parser reports failure
  std::string href;  // the URL after
};

void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.url << " + " << c.value; }

class StateOverride : public ::testing::TestWithParam<OverrideCase> {};

// Compares the whole serialized URL and not just the rewritten component, so a change that leaks
// into another one shows up, as does a partial write before a failure.
TEST_P(StateOverride, RewritesOnlyItsComponent) {
  const OverrideCase& c = GetParam();
  auto url = parse(c.url);
  ASSERT_TRUE(url) << c.url;
  // The setters empty the component first, as the URL API does before parsing.
  if (c.state == State::PathStart && !url->has_opaque_path) url->path.clear();
  // emplace() both drops the old text and leaves the component present but empty, which is not the
  // same as nullopt: a present query is serialized with its "?".
  if (c.state == State::Query) url->query.emplace();
  if (c.state == State::Fragment) url->fragment.emplace();
  EXPECT_EQ(parse_with_override(c.value, *url, c.state), c.ok);
  EXPECT_EQ(url->href(), c.href);
}

// The port follows the scheme: 443 is kept on http but dropped when the scheme becomes https. A
// Host override may also set the port, and 80 on http clears the old 81; a Hostname override fails
// at the colon. With a path override "?" and "#" no longer end the path, so they are encoded. The
// port state reads digits up to the first other character, so "8080abc" gives 8080, while "abc"
// has no digit and fails.
INSTANTIATE_TEST_SUITE_P(
    Setters, StateOverride,
    ::testing::Values(
        // protocol: value + ":" from the scheme start state
        OverrideCase{"SchemeChanges", "http://h/p", "https:", State::SchemeStart, true, "https://h/p"},
        OverrideCase{"SchemeDropsNewDefaultPort", "http://h:443/", "https:", State::SchemeStart, true, "https://h/"},
        OverrideCase{"SchemeLowerCased", "http://h/", "WSS:", State::SchemeStart, true, "wss://h/"},
        OverrideCase{"SchemeSpecialToOpaqueRefused", "http://h/", "foo:", State::SchemeStart, true, "http://h/"},
        OverrideCase{"SchemeOpaqueToSpecialRefused", "foo://h/", "http:", State::SchemeStart, true, "foo://h/"},
        OverrideCase{"SchemeFileWithPortRefused", "http://h:81/", "file:", State::SchemeStart, true, "http://h:81/"},
        OverrideCase{"SchemeFileWithUserRefused", "http://u@h/", "file:", State::SchemeStart, true, "http://u@h/"},
        OverrideCase{"SchemeFromEmptyFileHostRefused", "file:///x", "http:", State::SchemeStart, true, "file:///x"},
        OverrideCase{"SchemeInvalidStart", "http://h/", "1http:", State::SchemeStart, false, "http://h/"},
        OverrideCase{"SchemeInvalidCharacter", "http://h/", "ht~tp:", State::SchemeStart, false, "http://h/"},
        // host and hostname
        OverrideCase{"HostWithPort", "http://h/p", "example.com:8080", State::Host, true, "http://example.com:8080/p"},
        OverrideCase{"HostWithDefaultPort", "http://h:81/p", "example.com:80", State::Host, true,
                     "http://example.com/p"},
        OverrideCase{"HostStopsAtPath", "http://h/p", "a.test/ignored", State::Host, true, "http://a.test/p"},
        OverrideCase{"HostnameRefusesPort", "http://h/p", "example.com:8080", State::Hostname, false, "http://h/p"},
        OverrideCase{"HostnameLowerCasesIdn", "http://h/",
                     "B\xC3\x9C"
                     "CHER.de",
                     State::Hostname, true, "http://xn--bcher-kva.de/"},
        OverrideCase{"HostnameIpv6", "http://h/", "[0:0::1]", State::Hostname, true, "http://[::1]/"},
        OverrideCase{"HostnameInvalid", "http://h/", "a b", State::Hostname, false, "http://h/"},
        OverrideCase{"HostnameEmptySpecialRefused", "http://h/", "", State::Hostname, false, "http://h/"},
        OverrideCase{"HostnameEmptyWithPortRefused", "foo://h:1/", "", State::Hostname, false, "foo://h:1/"},
        OverrideCase{"HostnameEmptyOpaqueAllowed", "foo://h/p", "", State::Hostname, true, "foo:///p"},
        OverrideCase{"FileHostLocalhostIsEmpty", "file://h/p", "localhost", State::Hostname, true, "file:///p"},
        // port
        OverrideCase{"PortSet", "http://h/", "8080", State::Port, true, "http://h:8080/"},
        OverrideCase{"PortTrailingTextIgnored", "http://h/", "8080abc", State::Port, true, "http://h:8080/"},
        OverrideCase{"PortDefaultCleared", "https://h:8443/", "443", State::Port, true, "https://h/"},
        OverrideCase{"PortNotANumber", "http://h:81/", "abc", State::Port, false, "http://h:81/"},
        OverrideCase{"PortTooLarge", "http://h:81/", "65536", State::Port, false, "http://h:81/"},
        OverrideCase{"PortEmpty", "http://h:81/", "", State::Port, false, "http://h:81/"},
        // pathname (path emptied first)
        OverrideCase{"PathNormalized", "http://h/old?q", "a/./b/../c", State::PathStart, true, "http://h/a/c?q"},
        OverrideCase{"PathKeepsQueryAndHashCharacters", "http://h/", "a?b#c", State::PathStart, true,
                     "http://h/a%3Fb%23c"},
        OverrideCase{"PathBackslashInSpecial", "http://h/", "\\a\\b", State::PathStart, true, "http://h/a/b"},
        OverrideCase{"PathBackslashInOpaque", "foo://h/", "a\\b", State::PathStart, true, "foo://h/a\\b"},
        OverrideCase{"PathEmptyWithoutHost", "foo:/x", "", State::PathStart, true, "foo:/"},
        OverrideCase{"PathEncodesSpacesAndCaret", "http://h/", "a b^", State::PathStart, true, "http://h/a%20b%5E"},
        // search and hash (component set to "" first)
        OverrideCase{"QueryKeepsHashEncoded", "http://h/p", "a=1#b", State::Query, true, "http://h/p?a=1%23b"},
        OverrideCase{"QuerySpecialEncodesApostrophe", "http://h/p", "'", State::Query, true, "http://h/p?%27"},
        OverrideCase{"QueryOpaqueKeepsApostrophe", "foo:x", "'", State::Query, true, "foo:x?'"},
        OverrideCase{"FragmentEncoded", "http://h/p", "a b`#", State::Fragment, true, "http://h/p#a%20b%60#"}),
    [](const ::testing::TestParamInfo<OverrideCase>& info) { return std::string(info.param.name); });

TEST(StateOverride, WorksOnAFreshRecordAsUrlPatternDoes) {
  // The URL Pattern canonicalizers parse into an empty record ("dummy URL").
  // An empty scheme is not special, so only a non-special scheme may replace it.
  Url protocol;
  // Success is reported even though the scheme stays empty, so a caller has to look at the record
  // to learn whether the new scheme was taken.
  EXPECT_TRUE(parse_with_override("HTTPS:", protocol, State::SchemeStart));
  EXPECT_EQ(protocol.scheme, "");
  EXPECT_TRUE(parse_with_override("Web+Demo:", protocol, State::SchemeStart));
  EXPECT_EQ(protocol.scheme, "web+demo");

  Url hostname;
  // The scheme must be set first: it makes the host a domain, which is lower-cased. With an empty
  // scheme the host would be opaque and keep its capitals.
  hostname.scheme = "https";
  EXPECT_TRUE(parse_with_override("EXAMPLE.com", hostname, State::Hostname));
  EXPECT_EQ(hostname.host, "example.com");

  Url port;
  // The scheme decides what counts as the default port. With http, 80 is stored as nullopt, while
  // "0081" loses its zeros and is stored as 81.
  port.scheme = "http";
  EXPECT_TRUE(parse_with_override("80", port, State::Port));
  EXPECT_EQ(port.port, std::nullopt);
  EXPECT_TRUE(parse_with_override("0081", port, State::Port));
  EXPECT_EQ(port.port, 81);

  Url pathname;
  pathname.scheme = "https";
  // The encoded double dot removes "a" here as well, so override parsing normalizes the path and
  // does not merely encode it.
  EXPECT_TRUE(parse_with_override("/a/%2e%2E/b c", pathname, State::PathStart));
  EXPECT_EQ(pathname.pathname(), "/b%20c");

  Url opaque;
  // Tells pathname() to read the opaque path instead of the segment list. In that state the inner
  // space stays raw and the control byte is encoded.
  opaque.has_opaque_path = true;
  EXPECT_TRUE(parse_with_override("x y\x01", opaque, State::OpaquePath));
  EXPECT_EQ(opaque.pathname(), "x y%01");

  Url search;
  search.query.emplace();
  EXPECT_TRUE(parse_with_override("q=\"1\"", search, State::Query));
  EXPECT_EQ(search.query, "q=%221%22");

  Url hash;
  hash.fragment.emplace();
  EXPECT_TRUE(parse_with_override("<x>", hash, State::Fragment));
  EXPECT_EQ(hash.fragment, "%3Cx%3E");
}

// An override has no base URL, so the states that resolve against one fail and leave the URL alone.
TEST(StateOverride, StatesThatNeedABaseFail) {
  for (const State state :
       {State::NoScheme, State::SpecialRelativeOrAuthority, State::Relative, State::RelativeSlash}) {
    for (const std::string_view input : {"", "x", "/x", "//h/x", "?q", "#f", "\\x"}) {
      // Parsed afresh for each of the 28 combinations of state and input, with every component
      // filled in, so a state that clears or overwrites something before it fails is noticed.
      auto url = parse("http://u:p@h:81/a/b?q#f");
      ASSERT_TRUE(url);
      const Url before = *url;
      EXPECT_FALSE(parse_with_override(input, *url, state)) << static_cast<int>(state) << " " << input;
      // Compares the records and not href(), which also covers differences that serialization
      // would hide.
      EXPECT_EQ(*url, before);
    }
  }
}

// An ordinary parse trims spaces at both ends, but a setter's value is content: the outer spaces
// of " a\tb\n " are kept and encoded, while the tab and the newline vanish as they do everywhere
// else.
TEST(StateOverride, DoesNotTrimButDropsTabsAndNewlines) {
  Url url;
  url.fragment.emplace();
  EXPECT_TRUE(parse_with_override(" a\tb\n ", url, State::Fragment));
  EXPECT_EQ(url.fragment, "%20ab%20");
}

}  // namespace
}  // namespace corvela::url

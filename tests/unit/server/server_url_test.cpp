/*
 * Pins down which server addresses are accepted, what host and port they yield, and the exact
 * Spanish message for a refusal. The main table feeds whole URLs to the validator and compares the
 * complete outcome, with small helpers building the messages. Two further tables check the host
 * helpers on bare host text, where no URL parser has tidied it first. The last tests send huge,
 * broken and random text, and ask only that the answer has one of the known forms.
 */
#include "server/server_url.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::server {
namespace {

constexpr std::string_view kEmpty = "La URL del servidor no puede estar vacía.";

std::string invalid(std::string_view text) { return "URL del servidor inválida: '" + std::string(text) + "'"; }
std::string no_host(std::string_view text) { return "La URL '" + std::string(text) + "' no incluye un host válido."; }
std::string plain_http(std::string_view host) {
  return "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN privada (no '" +
         std::string(host) + "'). Usa HTTPS.";
}
std::string scheme(std::string_view name) {
  return "Protocolo no permitido ('" + std::string(name) + "://'). Solo se permite https:// o http:// en LAN local.";
}

// `expected` holds either the server or the full message, so one comparison per row settles both
// outcomes.
struct Case {
  std::string_view name;
  std::string input;
  std::expected<ValidatedServer, std::string> expected;
};

std::expected<ValidatedServer, std::string> accepted(std::string host, std::uint16_t port) {
  return ValidatedServer{std::move(host), port};
}
// Returns the bare error wrapper, which converts to the `expected` member of a row.
std::unexpected<std::string> refused(std::string message) { return std::unexpected(std::move(message)); }

const std::vector<Case>& cases() {
  static const std::vector<Case> table{
      // Empty after trimming Unicode white space.
      {"empty", "", refused(std::string(kEmpty))},
      {"blanks_only", " \t\r\n\v\f ", refused(std::string(kEmpty))},
      {"unicode_spaces_only", "\u00a0\u0085\u2003\u3000\u2028", refused(std::string(kEmpty))},
      // Trimmed before parsing, and the trimmed text is what the messages show.
      {"https_with_blanks_around", "  \u00a0https://pos.example.com/panel\t\n", accepted("pos.example.com", 443)},
      {"invalid_shows_trimmed_text", " \tnot a url\u3000", refused(invalid("not a url"))},
      {"zero_width_space_is_not_white_space", "\u200bhttps://pos.example.com",
       refused(invalid("\u200bhttps://pos.example.com"))},
      // Not an absolute URL.
      {"lan_address_without_scheme", "192.168.1.50:8080", refused(invalid("192.168.1.50:8080"))},
      {"special_scheme_without_host", "https://", refused(invalid("https://"))},
      {"port_out_of_range", "http://localhost:65536", refused(invalid("http://localhost:65536"))},
      {"invalid_ipv6", "http://[::1::2]/", refused(invalid("http://[::1::2]/"))},
      {"forbidden_host_code_point", "https://po s.example/", refused(invalid("https://po s.example/"))},
      // No host: reported before the scheme is looked at.
      {"scheme_localhost_no_host", "localhost:8080", refused(no_host("localhost:8080"))},
      {"mailto_has_no_host", "mailto:caja@example.com", refused(no_host("mailto:caja@example.com"))},
      {"file_has_empty_host", "file:///etc/hosts", refused(no_host("file:///etc/hosts"))},
      // HTTPS: any host; the parser drops a default port and the rule supplies it again.
      {"https_default_port", "https://pos.example.com", accepted("pos.example.com", 443)},
      {"https_explicit_default_port", "https://pos.example.com:443/", accepted("pos.example.com", 443)},
      {"https_own_port", "https://pos.example.com:8443/panel", accepted("pos.example.com", 8443)},
      {"https_public_ip", "https://203.0.113.7/", accepted("203.0.113.7", 443)},
      {"https_lan_ip", "https://192.168.1.10:3000", accepted("192.168.1.10", 3000)},
      {"https_plain_name", "https://caja1", accepted("caja1", 443)},
      {"https_international_name", "https://Bücher.Example/", accepted("xn--bcher-kva.example", 443)},
      {"https_ipv6", "https://[2001:DB8::1]:8443", accepted("[2001:db8::1]", 8443)},
      // HTTP to this machine.
      {"http_localhost_default_port", "http://localhost", accepted("localhost", 80)},
      {"http_localhost_explicit_80", "http://localhost:80/", accepted("localhost", 80)},
      {"http_localhost_capitals", "HTTP://LOCALHOST:3000/", accepted("localhost", 3000)},
      {"http_ipv4_loopback", "http://127.0.0.1:8080", accepted("127.0.0.1", 8080)},
      {"http_shortened_ipv4", "http://127.1/", accepted("127.0.0.1", 80)},
      {"http_hex_ipv4", "http://0x7f.1:5000", accepted("127.0.0.1", 5000)},
      {"http_ipv6_loopback", "http://[::1]:3000", accepted("[::1]", 3000)},
      {"http_ipv6_loopback_long_form", "http://[0:0:0:0:0:0:0:1]/", accepted("[::1]", 80)},
      // HTTP to the private LAN, and the edges of its blocks.
      {"http_10", "http://10.20.30.40", accepted("10.20.30.40", 80)},
      {"http_192_168", "http://192.168.1.50:8080", accepted("192.168.1.50", 8080)},
      {"http_172_16", "http://172.16.0.1", accepted("172.16.0.1", 80)},
      {"http_172_31", "http://172.31.255.255", accepted("172.31.255.255", 80)},
      {"http_172_15", "http://172.15.0.1", refused(plain_http("172.15.0.1"))},
      {"http_172_32", "http://172.32.0.1", refused(plain_http("172.32.0.1"))},
      {"http_192_169", "http://192.169.0.1", refused(plain_http("192.169.0.1"))},
      {"http_link_local", "http://169.254.1.1", refused(plain_http("169.254.1.1"))},
      {"http_shared_address_space", "http://100.64.0.1", refused(plain_http("100.64.0.1"))},
      {"http_unspecified", "http://0.0.0.0:3000", refused(plain_http("0.0.0.0"))},
      {"http_public_ip", "http://8.8.8.8", refused(plain_http("8.8.8.8"))},
      // HTTP to anything else: names (even ones that would resolve to the LAN) and other IPv6 addresses.
      {"http_lan_machine_name", "http://caja1:3000", refused(plain_http("caja1"))},
      {"http_public_name", "http://Pos.Example.com", refused(plain_http("pos.example.com"))},
      {"http_localhost_subdomain", "http://pos.localhost", refused(plain_http("pos.localhost"))},
      {"http_localhost_trailing_dot", "http://localhost./", refused(plain_http("localhost."))},
      {"http_ipv4_mapped_loopback", "http://[::ffff:127.0.0.1]:3000", refused(plain_http("[::ffff:7f00:1]"))},
      {"http_ipv6_link_local", "http://[fe80::1]", refused(plain_http("[fe80::1]"))},
      {"http_ipv6_unique_local", "http://[fd00::1]", refused(plain_http("[fd00::1]"))},
      {"http_ipv6_unspecified", "http://[::]", refused(plain_http("[::]"))},
      // Every other scheme, shown as the parser lower-cases it.
      {"ftp", "ftp://files.example.com/", refused(scheme("ftp"))},
      {"ws_to_localhost", "WS://localhost:3000", refused(scheme("ws"))},
      {"non_special_with_host", "foo://localhost/", refused(scheme("foo"))},
  };
  return table;
}

class ServerUrlRules : public testing::TestWithParam<Case> {};

TEST_P(ServerUrlRules, GivesTheServerOrTheRulesMessage) {
  const Case& c = GetParam();
  // Success and failure are compared alike, so a wrong port, a wrong host or one changed letter in
  // a message fails the row.
  EXPECT_EQ(validate_server_url(c.input), c.expected) << "input: " << c.input;
}

// The row name is a string view, while GoogleTest expects a string, hence the conversion. Names
// must stay unique and free of spaces and dashes.
INSTANTIATE_TEST_SUITE_P(AddressRules, ServerUrlRules, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(StripHostBrackets, RemovesBracketsOnlyAtTheEnds) {
  // Brackets of either kind are stripped from both ends until another character is met, paired or
  // not: `[[]]::1][` loses four in front and two behind and leaves `::1`. Those inside, as in
  // `a[b]c`, stay, and a text of nothing but brackets becomes empty.
  const std::vector<std::pair<std::string_view, std::string_view>> table{
      {"[::1]", "::1"}, {"[[]]::1][", "::1"},       {"a[b]c", "a[b]c"}, {"[]", ""},
      {"", ""},         {"localhost", "localhost"}, {"][x[]", "x"},
  };
  for (const auto& [input, output] : table) EXPECT_EQ(strip_host_brackets(input), output) << input;
}

TEST(LocalHost, ReadsTheHostTextStrictly) {
  // IPv6 hosts are compared by value, so `[0::0:1]` counts as `::1`, but the IPv4-mapped loopback
  // does not. A port or a trailing dot makes the text something other than a host on the list. The
  // last row begins with a circled letter that merely resembles an l, and must not be folded into
  // one.
  const std::vector<std::pair<std::string_view, bool>> table{
      {"localhost", true},
      {"LocalHost", true},
      {"[::1]", true},
      {"::1", true},
      {"[[::1]]", true},
      {"[0::0:1]", true},
      {"127.255.255.255", true},
      {"10.0.0.0", true},
      {"192.168.255.255", true},
      // Only four dotted-decimal parts count: the URL parser's shortened forms are already expanded.
      {"127.1", false},
      {"0177.0.0.1", false},
      {"127.0.0.1.", false},
      {"localhost.", false},
      {"localhost:80", false},
      {"[::ffff:7f00:1]", false},
      {"[::2]", false},
      {"", false},
      {"ⓛocalhost", false},
  };
  for (const auto& [host, local] : table) EXPECT_EQ(is_local_host(host), local) << host;
}

// Whatever the text, the rules answer with a server or one of their five messages.
bool is_rule_answer(const std::expected<ValidatedServer, std::string>& result) {
  // Prefixes are enough because the rest of a message quotes the input. The quote mark after "La
  // URL" separates the no-host message from the empty-address one, which begins with the same
  // words.
  static constexpr std::array<std::string_view, 5> kStarts{
      "La URL del servidor no puede estar vacía.", "URL del servidor inválida: '", "La URL '",
      "Por seguridad, HTTP sin cifrar", "Protocolo no permitido ('"};
  // An accepted address must still name a host; an empty one counts as a failure.
  if (result) return !result->host.empty();
  for (const std::string_view start : kStarts) {
    if (result.error().starts_with(start)) return true;
  }
  return false;
}

TEST(ServerUrlBadInput, StrangeTextGetsARuleAnswer) {
  // One mebibyte of a single letter, for hosts far beyond any real length.
  const std::string mega(1 << 20, 'a');
  // The first row needs its explicit length of 18, as the text would otherwise end at the NUL
  // inside it. The others press on long runs of digits, colons, brackets and blanks, on percent
  // escapes, and on bytes that are not valid UTF-8. Which answer they get is left open here.
  std::vector<std::string> inputs{
      std::string("http://local\0host/", 18),
      "http://\x01\x02\x7f/",
      "http://%zz%/",
      "http://%6c%6f%63%61%6c%68%6f%73%74/",
      "http://localhost:" + std::string(10000, '9'),
      "http://localhost:000000000000000000003000",
      "http://[" + std::string(100000, ':') + "]/",
      "http://[1" + std::string(50000, ':') + "1]/",
      "http://[::" + std::string(20000, '0') + "1]/",
      "http://" + std::string(100000, '[') + "::1" + std::string(100000, ']'),
      "http://\xff\xfe\x80/",
      "\xe2\x80",  // a cut multi-byte sequence at the end
      "\x80https://pos.example.com",
      "http://ñandú.example/",
      "http://" + std::string(64, '1') + "." + mega,
      "https://" + mega + "/",
      "http://" + mega,
      std::string(1 << 20, ' ') + "http://localhost" + std::string(1 << 20, '\t'),
  };
  for (const std::string& input : inputs) {
    // Only the first 80 bytes are printed on failure, since some inputs exceed a mebibyte.
    EXPECT_TRUE(is_rule_answer(validate_server_url(input))) << input.substr(0, 80);
  }
  // This one has a definite answer: leading zeros do not count towards the port's size, so it is
  // 3000 and not out of range.
  EXPECT_EQ(validate_server_url("http://localhost:000000000000000000003000"), accepted("localhost", 3000));
}

TEST(ServerUrlBadInput, RandomPiecesGetARuleAnswer) {
  // Fragments that mean something to a URL parser, so that random joins reach deeper than random
  // bytes would. The NUL piece is given its length, because a view made from the plain literal
  // would be empty.
  static constexpr std::array<std::string_view, 24> kPieces{
      "http://", "https://", "ftp:", "//",     "[",   "]", ":",         "::",
      "1",       "255",      ".",    "%",      "%2e", "@", "localhost", std::string_view("\0", 1),
      "\t",      "\xc3\xb1", "\xff", "\u3000", "/",   "?", "#",         "0x"};
  // A fixed seed repeats the same inputs on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20240611);
  // Both bounds are inclusive, hence the minus one. A length of 0 is possible and tests the empty
  // text.
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1), length(0, 16);
  for (int i = 0; i < 5000; ++i) {
    std::string input;
    // The length is drawn once per input and then counted down, so an input joins at most 16
    // pieces.
    for (std::size_t n = length(random); n > 0; --n) input += std::string(kPieces[piece(random)]);
    EXPECT_TRUE(is_rule_answer(validate_server_url(input))) << input;
  }
}

}  // namespace
}  // namespace corvela::server

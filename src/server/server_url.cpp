/*
 * Decides whether a server URL may be probed and reduces it to a host and port. The input is
 * trimmed and parsed, then checked for a host and finally for its scheme; the first rule broken
 * supplies the message. Plain HTTP takes one more step, in which the host must be local by its
 * text alone. No name is looked up, so a name that resolves to a private address is still refused.
 */
#include "server/server_url.h"

#include <array>
#include <cstddef>
#include <optional>

#include "server/messages.h"
#include "text/unicode_text.h"
#include "url/ipv4.h"
#include "url/ipv6.h"
#include "url/url.h"

namespace corvela::server {
namespace {

constexpr std::uint16_t kHttpsPort = 443;
constexpr std::uint16_t kHttpPort = 80;

// The IPv4 blocks that count as this machine or the private LAN, by their first two octets.
struct Ipv4Block {
  std::uint8_t first;
  std::uint8_t second_min, second_max;
};
constexpr std::array<Ipv4Block, 4> kLocalIpv4Blocks{{
    {10, 0, 255},     // 10.0.0.0/8
    {127, 0, 255},    // 127.0.0.0/8
    {172, 16, 31},    // 172.16.0.0/12
    {192, 168, 168},  // 192.168.0.0/16
}};

constexpr url::Ipv6Address kIpv6Loopback{0, 0, 0, 0, 0, 0, 0, 1};

// The message must contain "{}". Only the first one is replaced and the value is not scanned, so
// braces inside a URL stay as typed.
std::string fill(std::string_view message, std::string_view value) {
  const std::size_t at = message.find("{}");
  std::string out;
  out.reserve(message.size() + value.size());
  out.append(message.substr(0, at)).append(value).append(message.substr(at + 2));
  return out;
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

}  // namespace

std::string_view strip_host_brackets(std::string_view host) {
  const auto is_bracket = [](char c) { return c == '[' || c == ']'; };
  while (!host.empty() && is_bracket(host.front())) host.remove_prefix(1);
  while (!host.empty() && is_bracket(host.back())) host.remove_suffix(1);
  return host;
}

bool is_local_host(std::string_view host) {
  const std::string name = ascii_lower(strip_host_brackets(host));
  if (name == "localhost") return true;
  if (const auto v4 = url::parse_ipv4_strict(name)) {
    const std::uint8_t first = (*v4)[0], second = (*v4)[1];
    for (const Ipv4Block& block : kLocalIpv4Blocks) {
      if (first == block.first && second >= block.second_min && second <= block.second_max) return true;
    }
    return false;
  }
  // Only the loopback itself: link-local, unique-local and IPv4-mapped addresses stay remote.
  const auto v6 = url::parse_ipv6(name);
  // A name that is not an IPv6 address either ends here as false.
  return v6 && *v6 == kIpv6Loopback;
}

std::expected<ValidatedServer, std::string> validate_server_url(std::string_view input) {
  const std::string_view trimmed = text::trim_white_space(input);
  if (trimmed.empty()) return std::unexpected(std::string(messages::kEmptyUrl));

  const std::optional<url::Url> parsed = url::parse(trimmed);
  if (!parsed) return std::unexpected(fill(messages::kInvalidUrl, trimmed));
  // Before the scheme: "mailto:x" or "localhost:8080" are reported as lacking a host, whatever their scheme.
  if (!parsed->host || parsed->host->empty()) return std::unexpected(fill(messages::kNoHost, trimmed));

  const std::string& host = *parsed->host;
  if (parsed->scheme == "https") return ValidatedServer{host, parsed->port.value_or(kHttpsPort)};
  if (parsed->scheme == "http") {
    // Checked only for http, so https reaches any host.
    if (!is_local_host(host)) return std::unexpected(fill(messages::kPlainHttpNotLocal, host));
    return ValidatedServer{host, parsed->port.value_or(kHttpPort)};
  }
  return std::unexpected(fill(messages::kSchemeNotAllowed, parsed->scheme));
}

}  // namespace corvela::server

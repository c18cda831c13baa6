#include "platform/socket_address.h"

#include <algorithm>
#include <charconv>

namespace corvela::platform::socket_text {

namespace {

// A decimal number of at most `max_digits` digits that fits T, nothing else (no sign, no blank).
template <class T>
std::optional<T> parse_decimal(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::array<std::uint8_t, 4>> parse_dotted_ipv4(std::string_view text) {
  std::array<std::uint8_t, 4> out{};
  for (std::size_t part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    const auto octet = parse_decimal<unsigned>(digits, 3);
    if (!octet || *octet > 255) return std::nullopt;
    out[part] = static_cast<std::uint8_t>(*octet);
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  if (!text.empty()) return std::nullopt;
  return out;
}

// The longest IPv6 text with its scope: 45 characters of address, "%" and ten digits.
constexpr std::size_t kLongestIpv6Literal = 46;

}  // namespace

std::optional<NumericAddress> parse_numeric_address(std::string_view text) {
  NumericAddress out;
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inside = text.substr(1, close - 1);
    const auto port = parse_decimal<std::uint16_t>(text.substr(close + 2), 5);
    if (!port) return std::nullopt;
    if (const std::size_t percent = inside.find('%'); percent != std::string_view::npos) {
      const auto scope = parse_decimal<std::uint32_t>(inside.substr(percent + 1), 10);
      if (!scope) return std::nullopt;
      out.scope = *scope;
      inside = inside.substr(0, percent);
    }
    if (inside.size() > kLongestIpv6Literal) return std::nullopt;
    out.ipv6 = true;
    out.ipv6_literal = std::string(inside);
    out.port = *port;
    return out;
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto ip = parse_dotted_ipv4(text.substr(0, colon));
  const auto port = parse_decimal<std::uint16_t>(text.substr(colon + 1), 5);
  if (!ip || !port) return std::nullopt;
  out.ipv4 = *ip;
  out.port = *port;
  return out;
}

std::expected<HostAndPort, std::string> split_host_and_port(std::string_view text) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(std::string("invalid socket address"));
  const auto port = parse_decimal<std::uint16_t>(text.substr(colon + 1), 5);
  if (!port) return std::unexpected(std::string("invalid port value"));
  std::string host(text.substr(0, colon));
  if (host.find('\0') != std::string::npos) return std::unexpected(std::string("data provided contains a nul byte"));
  return HostAndPort{std::move(host), *port};
}

std::string join_address_and_port(bool ipv6, std::string_view address, std::uint32_t scope, std::uint16_t port) {
  std::string out;
  if (ipv6) {
    out += '[';
    out += address;
    if (scope != 0) {
      out += '%';
      out += std::to_string(scope);
    }
    out += ']';
  } else {
    out += address;
  }
  out += ':';
  out += std::to_string(port);
  return out;
}

}  // namespace corvela::platform::socket_text

namespace corvela::platform {

bool waited_out(std::chrono::steady_clock::time_point started, std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return false;
  constexpr std::chrono::milliseconds kTickSlack{20};
  return std::chrono::steady_clock::now() - started >=
         timeout - std::min<std::chrono::nanoseconds>(kTickSlack, timeout / 2);
}

}  // namespace corvela::platform

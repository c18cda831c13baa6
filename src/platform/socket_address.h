#pragma once
// The rules that both socket layers follow (linux/socket_posix.cpp, windows/socket_winsock.cpp). The
// "host:port" text rules: which texts are numeric addresses used without the resolver, how any other text
// splits into a host for the resolver and a port, and how an address is written back; plain text work, each
// layer turns the parts into its system's socket address. And when a blocking call counts as timed out.

#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace corvela::platform::socket_text {

// A numeric form: a.b.c.d:port (four decimal parts of 0..255 without leading zeros), or [ipv6]:port and
// [ipv6%scope]:port, the scope a decimal number.
struct NumericAddress {
  bool ipv6 = false;
  std::array<std::uint8_t, 4> ipv4{};  // for IPv4, in network order
  std::string ipv6_literal;            // for IPv6, the text between the brackets without its scope
  std::uint32_t scope = 0;
  std::uint16_t port = 0;
};
// Nothing when the text is not one of the numeric forms (the IPv6 literal itself is the layer's to check).
std::optional<NumericAddress> parse_numeric_address(std::string_view text);

// Any other text: split at its last colon; the port a decimal number from 0 to 65535 ("invalid port value"),
// no colon at all "invalid socket address", a NUL in the host "data provided contains a nul byte".
struct HostAndPort {
  std::string host;  // unchanged: it may be empty or hold colons
  std::uint16_t port = 0;
};
std::expected<HostAndPort, std::string> split_host_and_port(std::string_view text);

// "127.0.0.1:9100", "[::1]:3000", "[fe80::1%2]:80", from the address as the system writes it.
std::string join_address_and_port(bool ipv6, std::string_view address, std::uint32_t scope, std::uint16_t port);

}  // namespace corvela::platform::socket_text

namespace corvela::platform {

// Whether a blocking call begun at `started` lasted its whole time-out. The system counts the wait in its
// own clock ticks (about 16 ms on Windows) and may end up to one tick early by ours, so a few milliseconds
// short still count. Never for a call without a time-out (zero).
bool waited_out(std::chrono::steady_clock::time_point started, std::chrono::nanoseconds timeout);

}  // namespace corvela::platform

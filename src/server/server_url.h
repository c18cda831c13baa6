#pragma once
// The address rules a POS server URL must pass before the host probes it: an absolute URL with a host,
// HTTPS to any host, plain HTTP only to this machine or a private LAN address. Pure: no I/O, no lookups.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace corvela::server {

// What the rules accept: the host exactly as the URL parser serialises it (IPv6 in brackets) and the
// port to probe (the URL's own, else the scheme's default).
struct ValidatedServer {
  std::string host;
  std::uint16_t port = 0;

  bool operator==(const ValidatedServer&) const = default;
};

// The server address, or the Spanish message that the command rejects with. The launcher page tells an
// address error from a connection error by words in these messages, so they are part of the interface.
std::expected<ValidatedServer, std::string> validate_server_url(std::string_view input);

// Removes every '[' and ']' from both ends, in any mix and number; inner characters stay.
std::string_view strip_host_brackets(std::string_view host);

// Whether plain HTTP may go to this host: "localhost", a loopback or private IPv4 address (10/8, 127/8,
// 172.16/12, 192.168/16) or the IPv6 loopback. Takes the parser's host text, brackets and all.
bool is_local_host(std::string_view host);

}  // namespace corvela::server

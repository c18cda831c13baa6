#pragma once
// The program's socket layer: resolving a "host:port" text, opening a TCP connection within a time-out,
// sending, closing. One implementation per OS (linux/socket_posix.cpp, windows/socket_winsock.cpp); this
// header holds no OS type so that portable code can use it.
//
// Error texts: an operating-system failure is the system's message followed by " (os error {n})", for
// example "Connection refused (os error 111)"; a connect whose wait expires is "connection timed out"; a
// send that waits out the send time-out fails with the system's own time-out text (ETIMEDOUT on POSIX,
// WSAETIMEDOUT on Winsock), for example "Connection timed out (os error 110)".

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::platform {

// One IPv4 or IPv6 address with its port, in the system's own binary form (a sockaddr_in or sockaddr_in6
// of `size` bytes). Only the implementation reads the bytes; everything else copies and compares it.
struct SocketAddress {
  alignas(8) std::array<std::byte, 28> raw{};
  std::uint32_t size = 0;

  friend bool operator==(const SocketAddress&, const SocketAddress&) = default;
};

// "127.0.0.1:9100", "[::1]:3000" (a scope id, when there is one, as "[fe80::1%2]:80").
std::string format_socket_address(const SocketAddress& address);

// Resolves a whole "host:port" text:
// - a numeric IPv4 address with a port (a.b.c.d:port) or a bracketed IPv6 address with a port
//   ([addr]:port, [addr%scope]:port) is used directly, without asking the resolver;
// - any other text is split at its last colon: the port part must be a decimal number from 0 to 65535
//   ("invalid port value" otherwise; "invalid socket address" when there is no colon), and the host part,
//   unchanged (it may be empty or hold colons), is looked up by the system resolver for TCP.
// The addresses come back in the resolver's order; the list can be empty.
std::expected<std::vector<SocketAddress>, std::string> resolve_socket_addresses(std::string_view host_and_port);

// A connected TCP socket; closed when it goes out of scope. Move-only.
class TcpConnection {
 public:
  TcpConnection() = default;
  ~TcpConnection();
  TcpConnection(TcpConnection&& other) noexcept;
  TcpConnection& operator=(TcpConnection&& other) noexcept;
  TcpConnection(const TcpConnection&) = delete;
  TcpConnection& operator=(const TcpConnection&) = delete;

  bool is_open() const { return handle_ != kNoHandle; }

  // How long one blocking send may wait for buffer space; rounded up to the system's unit, a zero time-out
  // is refused ("cannot set a 0 duration timeout").
  std::expected<void, std::string> set_send_timeout(std::chrono::nanoseconds timeout);

  // Hands some of the bytes to the system and answers how many it accepted (possibly fewer than given, 0
  // only for an empty span). A send interrupted by a signal is repeated. A send that waits out the whole
  // send time-out fails with the time-out text, also when the system took some of the bytes meanwhile:
  // a peer that drains a trickle (or a buffer that keeps growing) must not stretch one write over many
  // time-outs. Those bytes are gone to the peer all the same; the caller gives the write up.
  std::expected<std::size_t, std::string> send_some(std::span<const std::uint8_t> bytes);

  // Closes the socket now (nothing is shut down first, nothing is read). Safe to call twice.
  void close();

 private:
  static constexpr std::intptr_t kNoHandle = -1;
  friend std::expected<TcpConnection, std::string> connect_tcp(const SocketAddress&, std::chrono::nanoseconds);
  explicit TcpConnection(std::intptr_t handle) : handle_(handle) {}

  std::intptr_t handle_ = kNoHandle;
  std::chrono::nanoseconds send_timeout_{0};  // 0: none set, sends may wait for ever
};

// Opens a TCP connection to the address, waiting at most `timeout` (exact to the nanosecond where the
// system allows; a zero or negative time-out is refused with "cannot set a 0 duration timeout"). A refused
// or unreachable address fails with the system's text, an expired wait with "connection timed out".
std::expected<TcpConnection, std::string> connect_tcp(const SocketAddress& address, std::chrono::nanoseconds timeout);

}  // namespace corvela::platform

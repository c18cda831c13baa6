// The socket layer over Winsock 2: the same contract as the POSIX layer (see socket.h).

#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstring>
#include <mutex>
#include <optional>

#include "platform/socket.h"
#include "platform/socket_address.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

constexpr std::string_view kTimedOut = "connection timed out";
constexpr std::string_view kZeroTimeout = "cannot set a 0 duration timeout";

// Winsock must be started before other socket calls. With call_once, threads arriving together
// wait until one of them has run the startup. Both resolve_socket_addresses and connect_tcp begin
// here, so either may be the first call.
void ensure_winsock() {
  static std::once_flag once;
  std::call_once(once, [] {
    WSADATA data{};
    WSAStartup(MAKEWORD(2, 2), &data);
  });
}

std::string os_error_text(int error) { return win32::describe_error(static_cast<DWORD>(error)); }

SocketAddress from_sockaddr(const sockaddr* address, std::size_t size) {
  SocketAddress out;
  // Copies no more than raw can hold, and size records the bytes really copied. The result owns
  // its bytes, so it outlives the system structure it came from.
  const auto n = std::min<std::size_t>(size, out.raw.size());
  std::memcpy(out.raw.data(), address, n);
  out.size = static_cast<std::uint32_t>(n);
  return out;
}

ADDRESS_FAMILY family_of(const SocketAddress& address) {
  // Copied into an aligned structure instead of being read through a cast. An address of size 0
  // leaves the storage zeroed, which reads as AF_UNSPEC.
  sockaddr_storage storage{};
  std::memcpy(&storage, address.raw.data(), std::min<std::size_t>(address.size, sizeof storage));
  return storage.ss_family;
}

// The numeric forms, used without the resolver.
std::optional<SocketAddress> numeric_address(std::string_view text) {
  const auto parts = socket_text::parse_numeric_address(text);
  if (!parts) return std::nullopt;
  if (parts->ipv6) {
    sockaddr_in6 in6{};
    if (inet_pton(AF_INET6, parts->ipv6_literal.c_str(), &in6.sin6_addr) != 1) return std::nullopt;
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(parts->port);
    in6.sin6_scope_id = parts->scope;
    return from_sockaddr(reinterpret_cast<const sockaddr*>(&in6), sizeof in6);
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(parts->port);
  // The octets go in without a swap because they already stand in network order; the port is a
  // host number and needs htons.
  std::memcpy(&in.sin_addr, parts->ipv4.data(), parts->ipv4.size());
  return from_sockaddr(reinterpret_cast<const sockaddr*>(&in), sizeof in);
}

SOCKET to_socket(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

}  // namespace

std::string format_socket_address(const SocketAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (family_of(address) == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address.raw.data(), sizeof in);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return socket_text::join_address_and_port(false, text, 0, ntohs(in.sin_port));
  }
  // Every family other than AF_INET is read as IPv6, and bytes the address does not supply stay
  // zero.
  sockaddr_in6 in6{};
  std::memcpy(&in6, address.raw.data(), std::min<std::size_t>(address.size, sizeof in6));
  inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
  return socket_text::join_address_and_port(true, text, in6.sin6_scope_id, ntohs(in6.sin6_port));
}

std::expected<std::vector<SocketAddress>, std::string> resolve_socket_addresses(std::string_view host_and_port) {
  ensure_winsock();
  if (auto numeric = numeric_address(host_and_port)) return std::vector<SocketAddress>{*numeric};
  auto split = socket_text::split_host_and_port(host_and_port);
  if (!split) return std::unexpected(split.error());
  const std::string& host = split->host;
  const std::uint16_t port = split->port;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Naming one socket type keeps the resolver from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int code = getaddrinfo(host.c_str(), service.c_str(), &hints, &found); code != 0) {
    return std::unexpected(os_error_text(code));  // EAI_* are WSA error numbers on Windows
  }
  std::vector<SocketAddress> addresses;
  // Keeps the resolver's order, which is the order probe_server tries them in. The list may end up
  // empty and still count as success; probe_server reports that case with its own message.
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family == AF_INET || entry->ai_family == AF_INET6) {
      addresses.push_back(from_sockaddr(entry->ai_addr, entry->ai_addrlen));
    }
  }
  freeaddrinfo(found);
  return addresses;
}

TcpConnection::~TcpConnection() { close(); }

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(other.handle_), send_timeout_(other.send_timeout_) {
  // The source gives up the handle, or its destructor would close the socket that now belongs to
  // this object.
  other.handle_ = kNoHandle;
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  // Without this test, a self-move would close the socket and then copy the cleared handle back.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    send_timeout_ = other.send_timeout_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

void TcpConnection::close() {
  if (handle_ == kNoHandle) return;
  closesocket(to_socket(handle_));
  // Clearing the handle makes a repeated close harmless: probe_server closes explicitly, and the
  // destructor then calls close again.
  handle_ = kNoHandle;
}

std::expected<void, std::string> TcpConnection::set_send_timeout(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kZeroTimeout));
  // Winsock counts milliseconds; round up so that a short time-out never becomes "wait forever" (0).
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(timeout).count();
  // 1 ns has become 1 ms here, and 1.5 ms has become 2 ms. The cap stops a huge time-out from
  // wrapping in the cast to a small value or to 0.
  const DWORD value = static_cast<DWORD>(std::min<long long>(ms, 0xFFFFFFFEll));
  if (setsockopt(to_socket(handle_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&value), sizeof value) !=
      0) {
    return std::unexpected(os_error_text(WSAGetLastError()));
  }
  // Stores the rounded value the socket was given, not the requested one, so send_some measures
  // its wait against the limit really in force.
  send_timeout_ = std::chrono::milliseconds(value);
  return {};
}

std::expected<std::size_t, std::string> TcpConnection::send_some(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  // send takes an int length, so a larger span is cut to what fits. The caller must go on from the
  // returned count.
  const int count = static_cast<int>(std::min<std::size_t>(bytes.size(), 0x7FFFFFFF));
  for (;;) {
    const auto started = std::chrono::steady_clock::now();
    const int n = ::send(to_socket(handle_), reinterpret_cast<const char*>(bytes.data()), count, 0);
    if (n == SOCKET_ERROR) {
      const int error = WSAGetLastError();
      // An interrupted call is repeated, with a fresh start time for the new attempt.
      if (error == WSAEINTR) continue;
      return std::unexpected(os_error_text(error));
    }
    // A short count after the whole time-out is the time-out, as on POSIX; the caller gives the write up.
    if (n < count && waited_out(started, send_timeout_)) return std::unexpected(os_error_text(WSAETIMEDOUT));
    return static_cast<std::size_t>(n);
  }
}

std::expected<TcpConnection, std::string> connect_tcp(const SocketAddress& address, std::chrono::nanoseconds timeout) {
  ensure_winsock();
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kZeroTimeout));
  // One fixed deadline covers all the polls below, so repeated waits cannot add up to more than
  // the time-out.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The no-inherit flag keeps child processes from holding the connection open after this process
  // closes it.
  const SOCKET s = WSASocketW(family_of(address), SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return std::unexpected(os_error_text(WSAGetLastError()));
  // From here the connection owns the socket, so each early return below closes it through the
  // destructor. s is only a borrowed copy for the calls that follow.
  TcpConnection connection(static_cast<std::intptr_t>(s));

  // A blocking connect would wait as long as the system likes; non-blocking mode hands the waiting
  // to WSAPoll, which takes a limit.
  u_long nonblocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonblocking) != 0) return std::unexpected(os_error_text(WSAGetLastError()));
  if (::connect(s, reinterpret_cast<const sockaddr*>(address.raw.data()), static_cast<int>(address.size)) != 0) {
    if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) return std::unexpected(os_error_text(error));
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kTimedOut));
      // WSAPoll counts milliseconds: round up, and let the loop head judge the deadline.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
      WSAPOLLFD pfd{s, POLLWRNORM, 0};
      // With 0.4 ms left, ms is 1; rounding down would give 0 and spin until the deadline. A wait
      // beyond the INT range is cut short and continued by the next round.
      const int ready = WSAPoll(&pfd, 1, static_cast<INT>(std::min<long long>(ms, 0x7FFFFFFF)));
      if (ready == SOCKET_ERROR) return std::unexpected(os_error_text(WSAGetLastError()));
      if (ready == 0) continue;
      // A ready socket only means that the attempt has ended, not that it succeeded. SO_ERROR
      // holds the outcome, with 0 for no error.
      int error = 0;
      int size = sizeof error;
      if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size) != 0) {
        return std::unexpected(os_error_text(WSAGetLastError()));
      }
      if (error != 0) return std::unexpected(os_error_text(error));
      if ((pfd.revents & (POLLHUP | POLLERR)) != 0) return std::unexpected(std::string("no error set after POLLHUP"));
      break;
    }
  }
  // Back to blocking mode, which send_some depends on: it treats "would block" as a failure, and
  // the send time-out applies to blocking sends.
  nonblocking = 0;
  if (ioctlsocket(s, FIONBIO, &nonblocking) != 0) return std::unexpected(os_error_text(WSAGetLastError()));
  return connection;
}

}  // namespace corvela::platform

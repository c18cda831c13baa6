// The socket layer over POSIX sockets. Plain calls are enough here: one blocking connection at a time per
// caller, with the connect bounded by poll and the sends by SO_SNDTIMEO.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/socket.h"
#include "platform/socket_address.h"

namespace corvela::platform {

namespace {

// Text of a connect whose deadline passed here; a send that times out carries the system's
// ETIMEDOUT text with its number instead.
constexpr std::string_view kTimedOut = "connection timed out";
constexpr std::string_view kZeroTimeout = "cannot set a 0 duration timeout";

std::string os_error_text(int error) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error) + ")";
}

// Copies the system's sockaddr into the fixed 28-byte array, which a sockaddr_in6 fills exactly.
// For a shorter sockaddr_in (16 bytes) the tail keeps the zeros from initialization, so the
// defaulted equality, which compares the whole array, still holds for equal addresses.
SocketAddress from_sockaddr(const sockaddr* address, socklen_t size) {
  SocketAddress out;
  const auto n = std::min<std::size_t>(size, out.raw.size());
  std::memcpy(out.raw.data(), address, n);
  out.size = static_cast<std::uint32_t>(n);
  return out;
}

// Reads the family through a zeroed sockaddr_storage instead of casting the byte array. An address
// of size 0 therefore gives AF_UNSPEC, not leftover memory.
sa_family_t family_of(const SocketAddress& address) {
  sockaddr_storage storage{};
  std::memcpy(&storage, address.raw.data(), std::min<std::size_t>(address.size, sizeof storage));
  return storage.ss_family;
}

// Copies the structure out, changes the port and copies it back. Whatever is not AF_INET is
// treated as IPv6, so the caller must have filtered out other families first.
void set_port(SocketAddress& address, std::uint16_t port) {
  if (family_of(address) == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address.raw.data(), sizeof in);
    in.sin_port = htons(port);
    std::memcpy(address.raw.data(), &in, sizeof in);
  } else {
    sockaddr_in6 in6{};
    std::memcpy(&in6, address.raw.data(), sizeof in6);
    in6.sin6_port = htons(port);
    std::memcpy(address.raw.data(), &in6, sizeof in6);
  }
}

// The numeric forms, used without the resolver.
std::optional<SocketAddress> numeric_address(std::string_view text) {
  const auto parts = socket_text::parse_numeric_address(text);
  if (!parts) return std::nullopt;
  if (parts->ipv6) {
    sockaddr_in6 in6{};
    // inet_pton answers 1 only for a valid literal. On failure the nullopt sends
    // resolve_socket_addresses on to the split and the resolver.
    if (inet_pton(AF_INET6, parts->ipv6_literal.c_str(), &in6.sin6_addr) != 1) return std::nullopt;
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(parts->port);
    // Unlike the port, the scope id stays in host byte order.
    in6.sin6_scope_id = parts->scope;
    return from_sockaddr(reinterpret_cast<const sockaddr*>(&in6), sizeof in6);
  }
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(parts->port);
  // Copied without a byte swap, so parts->ipv4 has to be in network order already.
  std::memcpy(&in.sin_addr, parts->ipv4.data(), parts->ipv4.size());
  return from_sockaddr(reinterpret_cast<const sockaddr*>(&in), sizeof in);
}

// EAI_SYSTEM means the real cause is in errno, so this must run right after getaddrinfo, before
// another call can overwrite it. The other codes have their own texts and no OS error number.
std::string lookup_error_text(int code) {
  if (code == EAI_SYSTEM) return os_error_text(errno);
  return gai_strerror(code);
}

}  // namespace

std::string format_socket_address(const SocketAddress& address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (family_of(address) == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address.raw.data(), sizeof in);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return socket_text::join_address_and_port(false, text, 0, ntohs(in.sin_port));
  }
  sockaddr_in6 in6{};
  std::memcpy(&in6, address.raw.data(), std::min<std::size_t>(address.size, sizeof in6));
  inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
  return socket_text::join_address_and_port(true, text, in6.sin6_scope_id, ntohs(in6.sin6_port));
}

std::expected<std::vector<SocketAddress>, std::string> resolve_socket_addresses(std::string_view host_and_port) {
  if (auto numeric = numeric_address(host_and_port)) return std::vector<SocketAddress>{*numeric};

  auto split = socket_text::split_host_and_port(host_and_port);
  if (!split) return std::unexpected(split.error());
  const std::string& host = split->host;
  const std::uint16_t port = split->port;

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver would list the same address once for each type, and callers
  // would see duplicates.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  // No service name is passed, so the entries come back with port 0 and set_port fills in the
  // parsed one below.
  const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (code != 0) return std::unexpected(lookup_error_text(code));

  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    // Only these two families have a layout that set_port and format_socket_address can handle.
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    SocketAddress address = from_sockaddr(entry->ai_addr, entry->ai_addrlen);
    set_port(address, port);
    addresses.push_back(address);
  }
  // Safe to free here because each address was copied by value into the vector.
  freeaddrinfo(found);
  return addresses;
}

TcpConnection::~TcpConnection() { close(); }

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(other.handle_), send_timeout_(other.send_timeout_) {
  // The moved-from object must forget the descriptor, or its destructor would close the socket the
  // new owner is using.
  other.handle_ = kNoHandle;
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
  // Without this check a self-move would close the socket and then mark it as having none.
  if (this != &other) {
    close();
    handle_ = other.handle_;
    send_timeout_ = other.send_timeout_;
    other.handle_ = kNoHandle;
  }
  return *this;
}

void TcpConnection::close() {
  // Makes a second close harmless: the descriptor number may by then belong to another open file.
  if (handle_ == kNoHandle) return;
  ::close(static_cast<int>(handle_));  // even when interrupted, Linux has released the descriptor
  handle_ = kNoHandle;
}

std::expected<void, std::string> TcpConnection::set_send_timeout(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kZeroTimeout));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  // The part below one second, in microseconds: 2.5 s becomes tv_sec 2 and tv_usec 500000.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds.count());
  tv.tv_usec = static_cast<suseconds_t>(micros.count());
  // A zero timeval would tell the system to wait without limit. A time-out of 500 ns comes out as
  // 0 s and 0 us, so it is raised to 1 us.
  if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
  if (setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
    return std::unexpected(os_error_text(errno));
  }
  // Stored only after the system accepted it, and as the value it was given, since send_some
  // measures elapsed time against this.
  send_timeout_ = std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
  return {};
}

std::expected<std::size_t, std::string> TcpConnection::send_some(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  for (;;) {
    // Taken anew on each retry, as the system's own time-out also starts again with each send
    // call.
    const auto started = std::chrono::steady_clock::now();
    // MSG_NOSIGNAL: a printer that hung up must give an error text, not end the program with SIGPIPE.
    const ssize_t n = ::send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
      // A send that fails with EINTR has taken no bytes, so repeating it cannot send anything
      // twice.
      if (errno == EINTR) continue;
      // On a blocking socket these only mean that SO_SNDTIMEO ran out with nothing taken.
      if (errno == EAGAIN || errno == EWOULDBLOCK) return std::unexpected(os_error_text(ETIMEDOUT));
      return std::unexpected(os_error_text(errno));
    }
    // Linux answers a short count when the time-out runs out after it took some bytes (also when a
    // signal interrupts it; that one returns early, and the caller just sends the rest).
    if (static_cast<std::size_t>(n) < bytes.size() && waited_out(started, send_timeout_)) {
      return std::unexpected(os_error_text(ETIMEDOUT));
    }
    return static_cast<std::size_t>(n);
  }
}

std::expected<TcpConnection, std::string> connect_tcp(const SocketAddress& address, std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kZeroTimeout));
  // A fixed end point, so that waits cut short by signals do not add up to more than the time-out.
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  // Non-blocking so that connect returns at once and the wait can be bounded by ppoll below.
  const int fd = ::socket(family_of(address), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  TcpConnection connection(fd);  // closes the socket on every failure below

  if (::connect(fd, reinterpret_cast<const sockaddr*>(address.raw.data()), address.size) != 0) {
    // After EINTR the connection attempt goes on in the background, so it is waited for like
    // EINPROGRESS; connect is not called again.
    if (errno != EINPROGRESS && errno != EINTR) return std::unexpected(os_error_text(errno));
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kTimedOut));
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      // Whole seconds and the remainder: 1500000000 ns becomes {1, 500000000}.
      const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      pollfd pfd{fd, POLLOUT, 0};
      // ppoll takes a timespec, where poll would only count milliseconds. The null mask leaves the
      // signal mask alone.
      const int ready = ::ppoll(&pfd, 1, &wait, nullptr);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(os_error_text(errno));
      }
      if (ready == 0) continue;  // the loop head decides whether the deadline has really passed
      // The socket becomes writable when the attempt ends, whether it worked or failed; SO_ERROR
      // tells which.
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::unexpected(os_error_text(errno));
      if (error != 0) return std::unexpected(os_error_text(error));
      if ((pfd.revents & (POLLHUP | POLLERR)) != 0) return std::unexpected(std::string("no error set after POLLHUP"));
      break;
    }
  }

  // Clears O_NONBLOCK alone and keeps the other flags. send_some depends on a blocking socket: on
  // a non-blocking one a full buffer would give EAGAIN at once and be reported as a time-out.
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(os_error_text(errno));
  return connection;
}

}  // namespace corvela::platform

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
#include <charconv>
#include <cstring>
#include <ctime>
#include <optional>

#include "platform/socket.h"

namespace corvela::platform {

namespace {

constexpr std::string_view kTimedOut = "connection timed out";
constexpr std::string_view kZeroTimeout = "cannot set a 0 duration timeout";

std::string os_error_text(int error) {
  char buffer[256];
  // The GNU strerror_r answers a pointer that may or may not be the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return std::string(text) + " (os error " + std::to_string(error) + ")";
}

SocketAddress from_sockaddr(const sockaddr* address, socklen_t size) {
  SocketAddress out;
  const auto n = std::min<std::size_t>(size, out.raw.size());
  std::memcpy(out.raw.data(), address, n);
  out.size = static_cast<std::uint32_t>(n);
  return out;
}

sa_family_t family_of(const SocketAddress& address) {
  sockaddr_storage storage{};
  std::memcpy(&storage, address.raw.data(), std::min<std::size_t>(address.size, sizeof storage));
  return storage.ss_family;
}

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

// A decimal number of at most `max_digits` digits and at most `max`, nothing else.
template <class T>
std::optional<T> parse_decimal(std::string_view text, std::size_t max_digits) {
  if (text.empty() || text.size() > max_digits) return std::nullopt;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  T value{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// a.b.c.d with four decimal parts of 0..255, no leading zeros.
std::optional<in_addr> parse_dotted_ipv4(std::string_view text) {
  std::uint32_t value = 0;
  for (int part = 0; part < 4; ++part) {
    const std::size_t dot = part < 3 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view digits = text.substr(0, dot);
    if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
    const auto octet = parse_decimal<unsigned>(digits, 3);
    if (!octet || *octet > 255) return std::nullopt;
    value = (value << 8) | *octet;
    text.remove_prefix(part < 3 ? dot + 1 : dot);
  }
  if (!text.empty()) return std::nullopt;
  in_addr out{};
  out.s_addr = htonl(value);
  return out;
}

// The forms used without the resolver: a.b.c.d:port and [ipv6]:port or [ipv6%scope]:port.
std::optional<SocketAddress> parse_numeric(std::string_view text) {
  if (!text.empty() && text.front() == '[') {
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inside = text.substr(1, close - 1);
    const auto port = parse_decimal<std::uint16_t>(text.substr(close + 2), 5);
    if (!port) return std::nullopt;
    std::uint32_t scope = 0;
    if (const std::size_t percent = inside.find('%'); percent != std::string_view::npos) {
      const auto parsed = parse_decimal<std::uint32_t>(inside.substr(percent + 1), 10);
      if (!parsed) return std::nullopt;
      scope = *parsed;
      inside = inside.substr(0, percent);
    }
    if (inside.size() > INET6_ADDRSTRLEN) return std::nullopt;
    const std::string literal(inside);
    sockaddr_in6 in6{};
    if (inet_pton(AF_INET6, literal.c_str(), &in6.sin6_addr) != 1) return std::nullopt;
    in6.sin6_family = AF_INET6;
    in6.sin6_port = htons(*port);
    in6.sin6_scope_id = scope;
    return from_sockaddr(reinterpret_cast<const sockaddr*>(&in6), sizeof in6);
  }
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const auto ip = parse_dotted_ipv4(text.substr(0, colon));
  const auto port = parse_decimal<std::uint16_t>(text.substr(colon + 1), 5);
  if (!ip || !port) return std::nullopt;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = htons(*port);
  in.sin_addr = *ip;
  return from_sockaddr(reinterpret_cast<const sockaddr*>(&in), sizeof in);
}

// Whether a blocking call begun at `started` lasted its whole time-out. The system counts the wait in its
// own clock ticks and may wake up to one tick early by ours, so a few milliseconds short still count.
bool waited_out(std::chrono::steady_clock::time_point started, std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return false;
  constexpr std::chrono::milliseconds kTickSlack{20};
  return std::chrono::steady_clock::now() - started >=
         timeout - std::min<std::chrono::nanoseconds>(kTickSlack, timeout / 2);
}

std::string lookup_error_text(int code) {
  if (code == EAI_SYSTEM) return os_error_text(errno);
  return gai_strerror(code);
}

}  // namespace

std::string format_socket_address(const SocketAddress& address) {
  char text[INET6_ADDRSTRLEN + 16] = {};
  if (family_of(address) == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address.raw.data(), sizeof in);
    inet_ntop(AF_INET, &in.sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(in.sin_port));
  }
  sockaddr_in6 in6{};
  std::memcpy(&in6, address.raw.data(), std::min<std::size_t>(address.size, sizeof in6));
  inet_ntop(AF_INET6, &in6.sin6_addr, text, sizeof text);
  std::string out = "[";
  out += text;
  if (in6.sin6_scope_id != 0) out.append("%").append(std::to_string(in6.sin6_scope_id));
  return out.append("]:").append(std::to_string(ntohs(in6.sin6_port)));
}

std::expected<std::vector<SocketAddress>, std::string> resolve_socket_addresses(std::string_view host_and_port) {
  if (auto numeric = parse_numeric(host_and_port)) return std::vector<SocketAddress>{*numeric};

  const std::size_t colon = host_and_port.rfind(':');
  if (colon == std::string_view::npos) return std::unexpected(std::string("invalid socket address"));
  const auto port = parse_decimal<std::uint16_t>(host_and_port.substr(colon + 1), 5);
  if (!port) return std::unexpected(std::string("invalid port value"));
  const std::string host(host_and_port.substr(0, colon));
  if (host.find('\0') != std::string::npos) {
    return std::unexpected(std::string("data provided contains a nul byte"));
  }

  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int code = getaddrinfo(host.c_str(), nullptr, &hints, &found);
  if (code != 0) return std::unexpected(lookup_error_text(code));

  std::vector<SocketAddress> addresses;
  for (const addrinfo* entry = found; entry != nullptr; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET && entry->ai_family != AF_INET6) continue;
    SocketAddress address = from_sockaddr(entry->ai_addr, entry->ai_addrlen);
    set_port(address, *port);
    addresses.push_back(address);
  }
  freeaddrinfo(found);
  return addresses;
}

TcpConnection::~TcpConnection() { close(); }

TcpConnection::TcpConnection(TcpConnection&& other) noexcept
    : handle_(other.handle_), send_timeout_(other.send_timeout_) {
  other.handle_ = kNoHandle;
}

TcpConnection& TcpConnection::operator=(TcpConnection&& other) noexcept {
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
  ::close(static_cast<int>(handle_));  // even when interrupted, Linux has released the descriptor
  handle_ = kNoHandle;
}

std::expected<void, std::string> TcpConnection::set_send_timeout(std::chrono::nanoseconds timeout) {
  if (timeout <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kZeroTimeout));
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(timeout - seconds);
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(seconds.count());
  tv.tv_usec = static_cast<suseconds_t>(micros.count());
  if (tv.tv_sec == 0 && tv.tv_usec == 0) tv.tv_usec = 1;
  if (setsockopt(static_cast<int>(handle_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
    return std::unexpected(os_error_text(errno));
  }
  send_timeout_ = std::chrono::seconds(tv.tv_sec) + std::chrono::microseconds(tv.tv_usec);
  return {};
}

std::expected<std::size_t, std::string> TcpConnection::send_some(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return 0;
  for (;;) {
    const auto started = std::chrono::steady_clock::now();
    // MSG_NOSIGNAL: a printer that hung up must give an error text, not end the program with SIGPIPE.
    const ssize_t n = ::send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0) {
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
  const auto deadline = std::chrono::steady_clock::now() + timeout;

  const int fd = ::socket(family_of(address), SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return std::unexpected(os_error_text(errno));
  TcpConnection connection(fd);  // closes the socket on every failure below

  if (::connect(fd, reinterpret_cast<const sockaddr*>(address.raw.data()), address.size) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return std::unexpected(os_error_text(errno));
    for (;;) {
      const auto left = deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::nanoseconds::zero()) return std::unexpected(std::string(kTimedOut));
      const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
      const timespec wait{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
      pollfd pfd{fd, POLLOUT, 0};
      const int ready = ::ppoll(&pfd, 1, &wait, nullptr);
      if (ready < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(os_error_text(errno));
      }
      if (ready == 0) continue;  // the loop head decides whether the deadline has really passed
      int error = 0;
      socklen_t size = sizeof error;
      if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return std::unexpected(os_error_text(errno));
      if (error != 0) return std::unexpected(os_error_text(error));
      if ((pfd.revents & (POLLHUP | POLLERR)) != 0) return std::unexpected(std::string("no error set after POLLHUP"));
      break;
    }
  }

  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return std::unexpected(os_error_text(errno));
  return connection;
}

}  // namespace corvela::platform

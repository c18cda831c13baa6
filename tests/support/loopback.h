#pragma once
// Real sockets on loopback for the probe tests: a listener that accepts, a port where nothing listens, and a
// listener whose queue is full so that further connection attempts get no answer at all.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvela::server::testing_support {

// An open socket bound to an ephemeral loopback port (IPv4 127.0.0.1, or IPv6 ::1).
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool ipv6 = false) : ipv6_(ipv6) {
    fd_ = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw std::runtime_error("socket");
    if (ipv6) {
      sockaddr_in6 a{};
      a.sin6_family = AF_INET6;
      a.sin6_addr = in6addr_loopback;
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind ::1");
    } else {
      sockaddr_in a{};
      a.sin_family = AF_INET;
      a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind 127.0.0.1");
    }
    sockaddr_storage bound{};
    socklen_t size = sizeof bound;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &size);
    port_ = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                       : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  }
  ~LoopbackSocket() {
    for (const int peer : peers_) ::close(peer);
    if (fd_ >= 0) ::close(fd_);
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  std::uint16_t port() const { return port_; }
  std::string host() const { return ipv6_ ? "[::1]" : "127.0.0.1"; }
  std::string host_and_port() const { return host() + ":" + std::to_string(port_); }

  void listen(int backlog = 16) {
    if (::listen(fd_, backlog) != 0) throw std::runtime_error("listen");
  }

  // Accepts one connection and reads until the peer closes it: the bytes it sent (none for the probe).
  std::string accept_and_read_all() {
    const int peer = ::accept(fd_, nullptr, nullptr);
    if (peer < 0) throw std::runtime_error("accept");
    std::string received;
    char buffer[256];
    for (ssize_t n; (n = ::recv(peer, buffer, sizeof buffer, 0)) > 0;)
      received.append(buffer, static_cast<std::size_t>(n));
    ::close(peer);
    return received;
  }

  // Fills the accept queue of a listener that never accepts, so that the next attempts are left unanswered.
  void fill_queue(int connections) {
    sockaddr_storage target{};
    socklen_t size = sizeof target;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&target), &size);
    for (int i = 0; i < connections; ++i) {
      const int peer = ::socket(ipv6_ ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
      if (peer < 0) throw std::runtime_error("socket");
      ::connect(peer, reinterpret_cast<sockaddr*>(&target), size);  // in progress, or left waiting
      peers_.push_back(peer);
    }
  }

 private:
  bool ipv6_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::vector<int> peers_;
};

}  // namespace corvela::server::testing_support

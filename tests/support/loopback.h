#pragma once
// Real sockets on loopback for the probe tests: a listener that accepts, a port where nothing listens, and a
// listener whose queue is full so that further connection attempts get no answer at all.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <asio.hpp>

namespace corvela::server::testing_support {

// An open socket bound to an ephemeral loopback port (IPv4 127.0.0.1, or IPv6 ::1).
class LoopbackSocket {
 public:
  explicit LoopbackSocket(bool ipv6 = false) : ipv6_(ipv6) {
    const asio::ip::tcp::endpoint endpoint(ipv6 ? asio::ip::address(asio::ip::address_v6::loopback())
                                                : asio::ip::address(asio::ip::address_v4::loopback()),
                                           0);
    asio::error_code ec;
    socket_.open(endpoint.protocol(), ec);
    if (ec) throw std::runtime_error("socket");
    socket_.bind(endpoint, ec);
    if (ec) throw std::runtime_error(ipv6 ? "bind ::1" : "bind 127.0.0.1");
    port_ = socket_.local_endpoint().port();
  }
  LoopbackSocket(const LoopbackSocket&) = delete;
  LoopbackSocket& operator=(const LoopbackSocket&) = delete;

  std::uint16_t port() const { return port_; }
  std::string host() const { return ipv6_ ? "[::1]" : "127.0.0.1"; }
  std::string host_and_port() const { return host() + ":" + std::to_string(port_); }

  void listen(int backlog = 16) {
    asio::error_code ec;
    socket_.listen(backlog, ec);
    if (ec) throw std::runtime_error("listen");
  }

  // Accepts one connection and reads until the peer closes it: the bytes it sent (none for the probe).
  std::string accept_and_read_all() {
    asio::error_code ec;
    asio::ip::tcp::socket peer = socket_.accept(ec);
    if (ec) throw std::runtime_error("accept");
    std::string received;
    char buffer[256];
    for (std::size_t n; (n = peer.read_some(asio::buffer(buffer), ec)) > 0 && !ec;) received.append(buffer, n);
    return received;
  }

  // Fills the accept queue of a listener that never accepts, so that the next attempts are left unanswered.
  void fill_queue(int connections) {
    const asio::ip::tcp::endpoint target = socket_.local_endpoint();
    for (int i = 0; i < connections; ++i) {
      auto peer = std::make_unique<asio::ip::tcp::socket>(io_);
      asio::error_code ec;
      peer->open(target.protocol(), ec);
      if (ec) throw std::runtime_error("socket");
      peer->non_blocking(true, ec);
      // The system's own connect: Asio's would wait for the answer that never comes.
      (void)::connect(peer->native_handle(), target.data(), static_cast<int>(target.size()));  // in progress
      peers_.push_back(std::move(peer));
    }
  }

 private:
  bool ipv6_;
  asio::io_context io_;
  asio::ip::tcp::acceptor socket_{io_};
  std::uint16_t port_ = 0;
  std::vector<std::unique_ptr<asio::ip::tcp::socket>> peers_;
};

}  // namespace corvela::server::testing_support

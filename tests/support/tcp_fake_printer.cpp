/*
 * Serves a loopback listener on one background thread that runs the io_context. Each accepted
 * connection gets a record in connections_, which test threads read under mutex_, and a socket in
 * Network::peers, which they leave alone. The handlers re-arm themselves to keep accepting and
 * reading, and signal changed_ whenever a record is added or ends, which is what wait_for_jobs
 * sleeps on.
 */
#include "support/tcp_fake_printer.h"

#include <algorithm>
#include <array>

#include <asio.hpp>

namespace corvela::test {

using asio::ip::tcp;

struct FakeNetworkPrinter::Network {
  asio::io_context io;
  tcp::acceptor acceptor{io};
  struct Peer {
    tcp::socket socket;
    // The pending read writes here, so a Peer must keep its address; the unique_ptr holds it still
    // while the vector grows.
    std::array<std::uint8_t, 65536> buffer{};
  };
  // One per accepted connection, by index; touched only on the serving thread.
  std::vector<std::unique_ptr<Peer>> peers;
};

namespace {

tcp::endpoint loopback(bool ipv6) {
  return {
      ipv6 ? asio::ip::address(asio::ip::address_v6::loopback()) : asio::ip::address(asio::ip::address_v4::loopback()),
      0};
}

}  // namespace

FakeNetworkPrinter::FakeNetworkPrinter() : FakeNetworkPrinter(Options{}) {}

FakeNetworkPrinter::FakeNetworkPrinter(Options options) : options_(options), network_(std::make_unique<Network>()) {
  asio::error_code ec;
  const tcp::endpoint endpoint = loopback(options_.ipv6);
  tcp::acceptor& acceptor = network_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
  // Set before listen, so that connections inherit the size from the listener.
  if (!ec && options_.receive_buffer > 0) {
    acceptor.set_option(asio::socket_base::receive_buffer_size(options_.receive_buffer), ec);
  }
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(64, ec);
  // Any failed step above skips the rest and lands here: listening() turns false, port() stays 0
  // and no thread starts.
  if (ec) {
    network_.reset();
    return;
  }
  port_ = acceptor.local_endpoint().port();
  // Queued before the thread starts, since io.run() returns at once when it has no work.
  accept_next();
  thread_ = std::thread([this] { network_->io.run(); });
}

// Joins before any member is destroyed, because handlers use the mutex and the records. After a
// failed setup there is no thread and network_ is null.
FakeNetworkPrinter::~FakeNetworkPrinter() {
  if (thread_.joinable()) {
    network_->io.stop();
    thread_.join();
  }
}

void FakeNetworkPrinter::accept_next() {
  network_->acceptor.async_accept([this](const asio::error_code& ec, tcp::socket socket) {
    if (ec) return;
    std::size_t index = 0;
    {
      std::lock_guard lock(mutex_);
      ++accepted_;
      // Records and peers are appended in the same handler, so one index fits both.
      connections_.push_back({{}, false});
      index = connections_.size() - 1;
      changed_.notify_all();
    }
    asio::error_code ignored;
    // An orderly end first leaves the sender's side half open, so the reset that follows reaches it as a
    // broken pipe: the case that must not raise SIGPIPE in the sender.
    if (options_.behaviour == Behaviour::Reset) socket.shutdown(tcp::socket::shutdown_send, ignored);
    network_->peers.push_back(std::make_unique<Network::Peer>(Network::Peer{std::move(socket)}));
    if (options_.behaviour != Behaviour::NeverRead) read_next(index);
    accept_next();
  });
}

void FakeNetworkPrinter::read_next(std::size_t index) {
  Network::Peer& peer = *network_->peers[index];
  // Captures the index rather than a reference, and looks the peer up again on arrival.
  peer.socket.async_read_some(asio::buffer(peer.buffer), [this, index](const asio::error_code& ec, std::size_t n) {
    Network::Peer& peer = *network_->peers[index];
    tcp::socket& socket = peer.socket;
    std::lock_guard lock(mutex_);
    if (!ec && options_.behaviour == Behaviour::Reset) {
      asio::error_code ignored;
      socket.set_option(asio::socket_base::linger(true, 0), ignored);  // a reset rather than an orderly end
      socket.close(ignored);
    } else if (!ec) {
      auto& bytes = connections_[index].bytes;
      bytes.insert(bytes.end(), peer.buffer.begin(), peer.buffer.begin() + static_cast<std::ptrdiff_t>(n));
      // Only starts the next read, so holding mutex_ here cannot deadlock: its handler runs later
      // from io.run().
      read_next(index);
      return;
    } else {
      asio::error_code ignored;
      socket.close(ignored);
    }
    // Reached after a reset, an orderly end or a read error. Bytes recorded earlier stay; under
    // Reset none were recorded, so the job is empty.
    connections_[index].ended = true;
    changed_.notify_all();
  });
}

std::vector<std::vector<std::uint8_t>> FakeNetworkPrinter::wait_for_jobs(std::size_t count,
                                                                         std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  const auto ended = [this] {
    return static_cast<std::size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const Connection& c) { return c.ended; }));
  };
  // Under NeverRead no connection ends, so a count of 1 or more waits out the full time.
  changed_.wait_for(lock, wait, [&] { return ended() >= count; });
  std::vector<std::vector<std::uint8_t>> jobs;
  for (const auto& c : connections_) {
    if (c.ended) jobs.push_back(c.bytes);
  }
  return jobs;
}

std::size_t FakeNetworkPrinter::accepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

// Returns 0 on failure. The port is free again once the acceptor closes on return, so another
// process could still take it.
std::uint16_t unused_loopback_port() {
  asio::io_context io;
  tcp::acceptor acceptor(io);
  asio::error_code ec;
  const tcp::endpoint endpoint = loopback(false);
  acceptor.open(endpoint.protocol(), ec);
  acceptor.bind(endpoint, ec);
  return ec ? 0 : acceptor.local_endpoint(ec).port();
}

}  // namespace corvela::test

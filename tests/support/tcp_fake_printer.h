#pragma once
// A network receipt printer on a loopback port that records what each connection brought, for the tests of
// the TCP transport, the print commands and the CUPS queue whose device points at it.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvela::test {

class FakeNetworkPrinter {
 public:
  enum class Behaviour {
    Read,       // reads every connection to its end and records the bytes
    NeverRead,  // accepts and holds connections without reading (a stalled printer)
    Reset,      // ends its side at once, then resets the connection when the first bytes arrive
  };

  struct Options {
    Behaviour behaviour = Behaviour::Read;
    int receive_buffer = 0;  // SO_RCVBUF of the listener (and so of the connections), 0: the system's
    bool ipv6 = false;       // listen on [::1] instead of 127.0.0.1
  };

  FakeNetworkPrinter();
  explicit FakeNetworkPrinter(Options options);
  ~FakeNetworkPrinter();
  FakeNetworkPrinter(const FakeNetworkPrinter&) = delete;
  FakeNetworkPrinter& operator=(const FakeNetworkPrinter&) = delete;

  std::uint16_t port() const { return port_; }
  bool listening() const { return network_ != nullptr; }

  // The payloads of the connections that have ended, in the order they were accepted, once at least
  // `count` have ended (or what there is when the wait runs out).
  std::vector<std::vector<std::uint8_t>> wait_for_jobs(std::size_t count,
                                                       std::chrono::milliseconds wait = std::chrono::seconds(5));
  // Connections accepted so far (ended or not).
  std::size_t accepted() const;

 private:
  struct Network;  // the sockets, served on thread_
  void accept_next();
  void read_next(std::size_t index);

  Options options_;
  std::unique_ptr<Network> network_;
  std::uint16_t port_ = 0;
  std::thread thread_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t accepted_ = 0;
  struct Connection {
    std::vector<std::uint8_t> bytes;
    bool ended = false;
  };
  std::vector<Connection> connections_;
};

// A loopback port that nothing listens on (bound and released again), for refused connections.
std::uint16_t unused_loopback_port();

}  // namespace corvela::test

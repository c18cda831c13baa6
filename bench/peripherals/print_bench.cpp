// Printing costs: copies of a ticket over loopback TCP through the print command, against a plain socket
// loop sending the same bytes; and strict Base64 decoding of a large payload.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "peripherals/base64.h"
#include "peripherals/print_commands.h"

namespace {

constexpr int kCopies = 100;

// A printer on a loopback port that reads every connection to its end and closes it.
class LoopbackSink {
 public:
  // The order matters: the socket must be bound before getsockname can report its port, and both
  // the listener and the wake pipe must exist before the thread starts, because run() polls them
  // at once.
  LoopbackSink() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in in{};
    in.sin_family = AF_INET;
    // sin_port stays zero from the initializer, so bind picks a free port. getsockname then writes
    // the real one into the same structure, which port() and address() hand out.
    in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof in;
    ::bind(listener_, reinterpret_cast<sockaddr*>(&in), size);
    ::listen(listener_, 512);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&in), &size);
    port_ = ntohs(in.sin_port);
    address_ = in;
    ::pipe2(wake_, O_CLOEXEC);
    thread_ = std::thread([this] { run(); });
  }
  // The byte in the pipe wakes the poll, which has no timeout. The join comes before the closes so
  // that the thread never polls a descriptor that is already closed.
  ~LoopbackSink() {
    const char stop = 1;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }
  std::uint16_t port() const { return port_; }
  const sockaddr_in& address() const { return address_; }

 private:
  // One thread serves all connections. The poll set is rebuilt on each round: entry 0 is the wake
  // pipe, entry 1 the listener, and the entries from 2 on are the open connections.
  void run() {
    std::vector<int> open;
    std::vector<char> buffer(1 << 16);
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
      for (int fd : open) fds.push_back({fd, POLLIN, 0});
      // A failed poll, for example one interrupted by a signal, leaves nothing to read in revents,
      // so the round starts again.
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      // One connection is accepted per round. Others still queued make the next poll return
      // immediately, and the new descriptor is first read then, since it is not in this round's
      // fds.
      if (fds[1].revents != 0) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) open.push_back(fd);
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        // Zero means the peer has closed and a negative result is an error; both end the
        // connection. Received bytes are thrown away, each recv overwriting the same buffer.
        if (::recv(fds[i].fd, buffer.data(), buffer.size(), 0) <= 0) {
          ::close(fds[i].fd);
          // Erasing from open does not disturb the loop, which walks the separate fds list.
          std::erase(open, fds[i].fd);
        }
      }
    }
    for (int fd : open) ::close(fd);
  }

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  sockaddr_in address_{};
  std::thread thread_;
};

std::vector<std::uint8_t> ticket_2k() {
  std::vector<std::uint8_t> bytes(2048);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>('A' + i % 26);
  return bytes;
}

// Each group of up to three bytes is packed into 24 bits and written as four characters. For the
// 2048-byte ticket that is 682 full groups and one of two bytes: 683 * 4 = 2732 characters, the
// last one '='.
std::string base64_of(const std::vector<std::uint8_t>& data) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((data.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < data.size(); i += 3) {
    const std::size_t n = std::min<std::size_t>(3, data.size() - i);
    std::uint32_t v = 0;
    for (std::size_t k = 0; k < 3; ++k) v = (v << 8) | (k < n ? data[i + k] : 0);
    // A group of n bytes yields n + 1 characters, then padding. The single byte 0x41 gives v =
    // 0x410000, whose first two 6-bit values are both 16, so the output is "QQ==".
    for (std::size_t k = 0; k < 4; ++k) out += k <= n ? alphabet[(v >> (18 - 6 * k)) & 63] : '=';
  }
  return out;
}

// print_escpos_silent in TCP mode: 100 copies of a 2 KB Base64 payload, one connection each.
void BM_PrintCopiesOverLoopback(benchmark::State& state) {
  LoopbackSink sink;
  corvela::peripherals::PrintEscPosRequest req;
  req.mode = "tcp";
  req.printerIp = "127.0.0.1";
  req.printerPort = sink.port();
  req.rawBase64 = base64_of(ticket_2k());
  req.copies = kCopies;
  for (auto _ : state) {
    auto result = corvela::peripherals::print_escpos_silent(req);
    if (!result) state.SkipWithError(result.error().c_str());
    benchmark::DoNotOptimize(result);
  }
  // The rate multiplies kCopies by the iterations and divides by the time; inverting it gives
  // seconds per copy. Five iterations taking 50 ms in total are 500 copies, so 100 µs each.
  state.counters["per_copy"] =
      benchmark::Counter(kCopies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: a bare loop of socket, connect, send, close with the same bytes.
void BM_PlainSocketLoop(benchmark::State& state) {
  LoopbackSink sink;
  const auto bytes = ticket_2k();
  for (auto _ : state) {
    for (int copy = 0; copy < kCopies; ++copy) {
      const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&sink.address()), sizeof(sockaddr_in)) != 0) {
        state.SkipWithError("connect failed");
      }
      // send may accept only part of the data, so the loop continues from the bytes already sent.
      // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of
      // SIGPIPE.
      for (std::size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
      }
      ::close(fd);
    }
  }
  state.counters["per_copy"] =
      benchmark::Counter(kCopies, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The loopback port range allows some thousands of connections a minute, so the runs stay short.
BENCHMARK(BM_PrintCopiesOverLoopback)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
// These settings must match those of the print benchmark for the two per_copy values to be
// comparable. Real time is used because CPU time would leave out the waiting on the socket.
BENCHMARK(BM_PlainSocketLoop)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

void BM_Base64Decode10MB(benchmark::State& state) {
  // The size is a multiple of three, so the text has no padding: 2,500,000 groups of four
  // characters.
  std::vector<std::uint8_t> data(7'500'000);
  // The fixed seed gives the same bytes on every run.
  std::mt19937 random(4648);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::string text = base64_of(data);  // 10,000,000 characters
  for (auto _ : state) {
    auto decoded = corvela::peripherals::decode_base64(text);
    if (!decoded) state.SkipWithError(decoded.error().c_str());
    benchmark::DoNotOptimize(decoded);
  }
  // Throughput is counted in Base64 characters read, not in decoded bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Base64Decode10MB)->Unit(benchmark::kMillisecond);

}  // namespace

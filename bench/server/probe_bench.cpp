// The probe's own overhead against a loopback listener: wall time per probe, and the latency the probe
// reports (target: at most 1 ms), by numeric address and by the name "localhost" through the resolver.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "../../tests/support/loopback.h"
#include "server/probe.h"

namespace {

using corvela::server::HealthResult;
using corvela::server::probe_server;
using corvela::server::testing_support::LoopbackSocket;

// A listener that accepts and drops every connection on its own thread.
class AcceptingServer {
 public:
  AcceptingServer() {
    socket_.listen(4096);  // deep enough that the listener never drops an attempt
    thread_ = std::thread([this] {
      while (!stop_) socket_.accept_and_read_all();
    });
  }
  ~AcceptingServer() {
    stop_ = true;
    probe_server("127.0.0.1", socket_.port());  // wakes the accept
    thread_.join();
  }
  std::uint16_t port() const { return socket_.port(); }

 private:
  LoopbackSocket socket_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void probe(benchmark::State& state, const char* host) {
  AcceptingServer server;
  std::uint64_t total_latency = 0, failures = 0, over_1ms = 0;
  std::vector<std::uint64_t> reported;
  for (auto _ : state) {
    const HealthResult result = probe_server(host, server.port());
    if (!result.ok) ++failures;
    if (result.latency_ms > 1) ++over_1ms;
    reported.push_back(result.latency_ms);
    total_latency += result.latency_ms;
  }
  std::sort(reported.begin(), reported.end());
  const auto percentile = [&](double p) {
    return reported.empty()
               ? 0.0
               : static_cast<double>(reported[static_cast<std::size_t>(p * static_cast<double>(reported.size() - 1))]);
  };
  const std::uint64_t max_latency = reported.empty() ? 0 : reported.back();
  state.counters["reported_ms_p99"] = percentile(0.99);
  state.counters["reported_ms_p999"] = percentile(0.999);
  state.counters["reported_ms_max"] = static_cast<double>(max_latency);
  state.counters["reported_ms_mean"] =
      benchmark::Counter(static_cast<double>(total_latency), benchmark::Counter::kAvgIterations);
  state.counters["failures"] = static_cast<double>(failures);
  state.counters["over_1ms"] = static_cast<double>(over_1ms);
}

BENCHMARK_CAPTURE(probe, numeric_ipv4, "127.0.0.1")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(probe, localhost_name, "localhost")->Unit(benchmark::kMicrosecond);

}  // namespace

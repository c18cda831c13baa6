// The scale: parsing typical frames, and the time from the scale's line end to the command's answer over a
// pseudo-terminal.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "peripherals/scale_command.h"
#include "peripherals/scale_frame.h"

namespace {

using namespace corvela::peripherals;
using Clock = std::chrono::steady_clock;

// The frame starting with "\x02" is split into two literals because a hex escape takes every hex
// digit that follows, and would otherwise swallow the "1" of the weight.
constexpr std::array<std::string_view, 6> kFrames{
    "ST,GS,+  1.250kg\r\n",
    "US,GS,  0.532lb\r\n",
    "  125 G\r\n",
    "S D   12,5 kg\r\n",
    "\x02"
    "1.5kg\x03\r\n",
    "ST,NT,+0012.345kg\r\n",
};

void BM_ParseScaleFrame(benchmark::State& state) {
  const std::string_view frame = kFrames[static_cast<std::size_t>(state.range(0))];
  for (auto _ : state) {
    ScaleReading reading = parse_scale_frame(frame);
    benchmark::DoNotOptimize(reading);
  }
  state.SetLabel(std::string(frame.substr(0, frame.find('\r'))));
}
// DenseRange includes its upper bound, hence the size minus one.
BENCHMARK(BM_ParseScaleFrame)->DenseRange(0, kFrames.size() - 1);

// One pseudo-terminal per reading; the master side plays the scale.
struct Scale {
  int master = -1;
  std::string port;
  Scale() {
    // O_NOCTTY keeps the terminal from becoming the process's controlling terminal. grantpt and
    // unlockpt must follow before the other side, whose path ends up in port, can be opened.
    master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    grantpt(master);
    unlockpt(master);
    char name[128] = {};
    ptsname_r(master, name, sizeof name);
    port = name;
  }
  ~Scale() { ::close(master); }
  // Waits up to three seconds for the command to write something and discards what it reads. Only
  // after this does the benchmark send the frame, so opening the port and sending the request stay
  // out of the latency.
  bool wait_for_request() const {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 3000) != 1) return false;
    char buffer[16];
    return ::read(master, buffer, sizeof buffer) > 0;
  }
};

void BM_LineEndToAnswer(benchmark::State& state) {
  std::vector<double> latencies_us;
  for (auto _ : state) {
    Scale scale;
    Clock::time_point answered;
    auto reading = std::async(std::launch::async, [&] {
      auto result = read_scale_weight(ReadScaleRequest{scale.port, std::nullopt, "METTLER"});
      // Taken on the command's own thread, so waking the benchmark thread is not counted. Reading
      // it after reading.get() is race-free, because get() synchronizes with the end of the task.
      answered = Clock::now();
      return result;
    });
    // When the loop is left early, the future is destroyed before scale, and its destructor waits
    // for the task, so the master side stays open until the command has returned.
    if (!scale.wait_for_request()) {
      state.SkipWithError("no request from the host");
      break;
    }
    const std::string_view frame = "ST,GS,+  1.250kg\r\n";
    const Clock::time_point sent = Clock::now();
    if (::write(scale.master, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
      state.SkipWithError("write failed");
      break;
    }
    auto result = reading.get();
    if (!result || !result->ok) {
      state.SkipWithError("no reading");
      break;
    }
    const double us = std::chrono::duration<double, std::micro>(answered - sent).count();
    latencies_us.push_back(us);
    // Manual time is given in seconds, so 250 µs is passed as 0.00025.
    state.SetIterationTime(us / 1e6);
  }
  if (latencies_us.empty()) return;
  std::sort(latencies_us.begin(), latencies_us.end());
  // With all 200 readings the sorted indexes are 100 for the median and 180 for p90.
  state.counters["median_us"] = latencies_us[latencies_us.size() / 2];
  state.counters["p90_us"] = latencies_us[latencies_us.size() * 9 / 10];
  state.counters["max_us"] = latencies_us.back();
}
BENCHMARK(BM_LineEndToAnswer)->UseManualTime()->Iterations(200)->Unit(benchmark::kMicrosecond);

}  // namespace

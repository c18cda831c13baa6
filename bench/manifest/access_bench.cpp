// One access decision for a page that is not the launcher: the patterns are compiled once, at start.

#include <benchmark/benchmark.h>

#include "manifest/access.h"

namespace {

using namespace corvela::manifest;

// The table is built before the loop and stays out of the timing. caller_origin(sender) runs
// inside it, so each measured decision includes working out the origin from the sender's URL text.
void decide(benchmark::State& state, const char* sender, const char* command, bool host_command) {
  const auto table = *build_access_table("corvela.example");
  for (auto _ : state) {
    auto verdict = check_command_access(*table, command, caller_origin(sender), "main", "main", host_command);
    benchmark::DoNotOptimize(verdict);
  }
}

void BM_CloudPanelHostCommand(benchmark::State& state) {
  decide(state, "https://shop.corvela.example/panel/caja?x=1", "print_escpos_silent", true);
}
BENCHMARK(BM_CloudPanelHostCommand);

void BM_LocalhostFrameworkCommand(benchmark::State& state) {
  decide(state, "http://localhost:3000/panel", "ruzudev:app|version", false);
}
BENCHMARK(BM_LocalhostFrameworkCommand);

// The sender is a numeric LAN address with its own port, so it equals neither the domain the table
// was built with nor localhost.
void BM_RefusedLanPanel(benchmark::State& state) {
  decide(state, "http://192.168.1.50:8080/panel", "print_escpos_silent", true);
}
BENCHMARK(BM_RefusedLanPanel);

}  // namespace

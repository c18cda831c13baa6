// Parsing the panel addresses the host sees most: target at least one million URLs per second
// on one core (items_per_second in the output).

#include <benchmark/benchmark.h>

#include <string_view>

#include "url/url.h"

namespace {

void parse_one(benchmark::State& state, std::string_view input) {
  for (auto _ : state) {
    auto url = corvela::url::parse(input);
    benchmark::DoNotOptimize(url);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_ParseHttpsPanel(benchmark::State& state) { parse_one(state, "https://panel.corvela.example/pos"); }
void BM_ParseLanPanel(benchmark::State& state) { parse_one(state, "http://192.168.1.50:8080/panel"); }

// Both addresses in turn, and the serialization the server rules read back.
void BM_ParseAndSerializeMix(benchmark::State& state) {
  constexpr std::string_view kInputs[] = {"https://panel.corvela.example/pos", "http://192.168.1.50:8080/panel"};
  std::size_t i = 0;
  for (auto _ : state) {
    auto url = corvela::url::parse(kInputs[i++ & 1]);
    benchmark::DoNotOptimize(url->host);
    auto href = url->href();
    benchmark::DoNotOptimize(href);
  }
  state.SetItemsProcessed(state.iterations());
}

// An international host goes through ICU; this is the slow path, for comparison.
void BM_ParseInternationalHost(benchmark::State& state) {
  parse_one(state,
            "https://b\xC3\xBC"
            "cher.example/pos");
}

}  // namespace

BENCHMARK(BM_ParseHttpsPanel);
BENCHMARK(BM_ParseLanPanel);
BENCHMARK(BM_ParseAndSerializeMix);
BENCHMARK(BM_ParseInternationalHost);

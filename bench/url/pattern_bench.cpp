// One access decision's worth of URL pattern work: test() of a granted origin pattern, compiled once,
// against a remote caller's URL (the gate's budget is 2 µs per decision).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "url/pattern.h"

namespace {

using corvela::url::UrlPattern;

const std::string kCloudHost = "corvela.example";

UrlPattern grant(const std::string& text) {
  auto init = corvela::url::parse_constructor_string(text);
  if (!init->search || init->search->empty()) init->search.emplace("*");
  if (!init->hash || init->hash->empty()) init->hash.emplace("*");
  if (!init->pathname || init->pathname->empty() || *init->pathname == "/") init->pathname.emplace("*");
  return *UrlPattern::create(*init);
}

void run(benchmark::State& state, const UrlPattern& pattern, const std::string& caller, bool expected) {
  for (auto _ : state) {
    const bool admitted = pattern.test(caller);
    benchmark::DoNotOptimize(admitted);
    if (admitted != expected) state.SkipWithError("wrong decision");
  }
}

void BM_SubdomainGrantAdmitsPanel(benchmark::State& state) {
  static const UrlPattern p = grant("https://*." + kCloudHost + "/*");
  run(state, p, "https://tienda." + kCloudHost + "/pos/venta?mesa=3", true);
}
BENCHMARK(BM_SubdomainGrantAdmitsPanel);

void BM_CloudGrantAdmitsPanel(benchmark::State& state) {
  static const UrlPattern p = grant("https://" + kCloudHost + "/*");
  run(state, p, "https://" + kCloudHost + "/panel", true);
}
BENCHMARK(BM_CloudGrantAdmitsPanel);

void BM_LocalhostGrantAdmitsDevServer(benchmark::State& state) {
  static const UrlPattern p = grant("http://localhost:*");
  run(state, p, "http://localhost:1420/index.html", true);
}
BENCHMARK(BM_LocalhostGrantAdmitsDevServer);

// The worst remote case for the gate: a refused caller is tested against all four grants.
void BM_AllFourGrantsRefuseLanServer(benchmark::State& state) {
  static const std::vector<UrlPattern> grants = {grant("https://" + kCloudHost + "/*"),
                                                 grant("https://*." + kCloudHost + "/*"), grant("http://localhost:*"),
                                                 grant("http://127.0.0.1:*")};
  const std::string caller = "http://192.168.1.50:8080/panel";
  for (auto _ : state) {
    bool admitted = false;
    for (const auto& g : grants) admitted = admitted || g.test(caller);
    benchmark::DoNotOptimize(admitted);
    if (admitted) state.SkipWithError("wrong decision");
  }
}
BENCHMARK(BM_AllFourGrantsRefuseLanServer);

// The same, as the gate does it: the sender is parsed once and the record is tested.
void BM_AllFourGrantsRefuseParsedLanServer(benchmark::State& state) {
  static const std::vector<UrlPattern> grants = {grant("https://" + kCloudHost + "/*"),
                                                 grant("https://*." + kCloudHost + "/*"), grant("http://localhost:*"),
                                                 grant("http://127.0.0.1:*")};
  const auto caller = corvela::url::parse("http://192.168.1.50:8080/panel");
  for (auto _ : state) {
    bool admitted = false;
    for (const auto& g : grants) admitted = admitted || g.test(*caller);
    benchmark::DoNotOptimize(admitted);
    if (admitted) state.SkipWithError("wrong decision");
  }
}
BENCHMARK(BM_AllFourGrantsRefuseParsedLanServer);

void BM_SubdomainGrantAdmitsParsedPanel(benchmark::State& state) {
  static const UrlPattern p = grant("https://*." + kCloudHost + "/*");
  const auto caller = corvela::url::parse("https://tienda." + kCloudHost + "/pos/venta?mesa=3");
  for (auto _ : state) {
    const bool admitted = p.test(*caller);
    benchmark::DoNotOptimize(admitted);
    if (!admitted) state.SkipWithError("wrong decision");
  }
}
BENCHMARK(BM_SubdomainGrantAdmitsParsedPanel);

// For comparison: a pattern that needs std::wregex.
void BM_RegexpPatternMatchesPath(benchmark::State& state) {
  static const UrlPattern p = *UrlPattern::create("https://" + kCloudHost + "/pos/:id(\\d+)/:rest*");
  run(state, p, "https://" + kCloudHost + "/pos/42/ticket/7", true);
}
BENCHMARK(BM_RegexpPatternMatchesPath);

}  // namespace

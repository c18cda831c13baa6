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

// The effort bound of the expression engine: matches that spend the whole step budget and so end as
// no match. Their time is what the bound costs.
void run_over_budget(benchmark::State& state, const std::string& pathname, const std::string& input) {
  const auto p = UrlPattern::create(corvela::url::UrlPatternInit{.pathname = pathname});
  if (!p) {
    state.SkipWithError(p.error().c_str());
    return;
  }
  const corvela::url::UrlPatternInit subject{.pathname = input};
  for (auto _ : state) {
    const bool matched = p->test(subject);
    benchmark::DoNotOptimize(matched);
    if (matched) state.SkipWithError("the budget did not end the match");
  }
}

// Twenty starred groups that can match nothing: repeated empty iterations that never read the input.
void BM_OverBudgetRepeatedEmptyGroups(benchmark::State& state) {
  std::string groups;
  for (int i = 0; i < 20; ++i) groups += "(?:.*)*";
  run_over_budget(state, "/(" + groups + ")x", "/x");
}
BENCHMARK(BM_OverBudgetRepeatedEmptyGroups)->Unit(benchmark::kMillisecond);

// The worst case found: a class as wide as a pattern allows (1200 ranges, none of them ASCII, so
// every test of a percent-encoded path character scans them all) tried first at every step of
// repeated alternatives that split the input in exponentially many ways.
void BM_OverBudgetWideClassAlternatives(benchmark::State& state) {
  std::string wide = "[";
  static constexpr char kHex[] = "0123456789abcdef";
  const auto escape = [](unsigned code_point) {
    std::string out = "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(code_point >> shift) & 0xF]);
    return out;
  };
  for (unsigned i = 0; i < 1200; ++i) wide += escape(0x100 + 3 * i) + "-" + escape(0x101 + 3 * i);
  wide += "]";
  run_over_budget(state, "/((?:" + wide + "|z|zz)*x)", "/" + std::string(40, 'z'));
}
BENCHMARK(BM_OverBudgetWideClassAlternatives)->Unit(benchmark::kMillisecond);

}  // namespace

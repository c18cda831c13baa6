// The host's own admission and decoding of a page's payload, from the JSON text to the decoded request or
// the refusal, on the worst payloads within the limits (32 MiB, 128 levels). Besides the time, each case
// reports the peak of the memory allocated while it runs, per byte of payload (allocations are counted by
// the replaced global operator new and delete below; the payload text itself is the input, not counted).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "bridge/arguments.h"
#include "framework/page_call.h"

namespace {

std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

// Each block carries its size in front of it, so that delete knows what it gives back.
constexpr std::size_t kHeader = alignof(std::max_align_t);

void* counted_new(std::size_t size) {
  void* block = std::malloc(size + kHeader);
  if (block == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(block) = size;
  const std::size_t now = live_bytes.fetch_add(size) + size;
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {}
  return static_cast<char*>(block) + kHeader;
}

void counted_delete(void* p) noexcept {
  if (p == nullptr) return;
  void* block = static_cast<char*>(p) - kHeader;
  live_bytes.fetch_sub(*static_cast<std::size_t*>(block));
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }

namespace {

using namespace corvela;

constexpr std::size_t kLimit = framework::kMaxArgsBytes;

// `head`, then `unit` repeated, then `tail`, as long as fits in the limit.
std::string filled(std::string_view head, std::string_view unit, std::string_view separator, std::string_view tail) {
  std::string text(head);
  text.reserve(kLimit);
  bool first = true;
  while (text.size() + separator.size() + unit.size() + tail.size() <= kLimit) {
    if (!first) text += separator;
    text += unit;
    first = false;
  }
  text += tail;
  return text;
}

// A value nested `depth` levels deep, of arrays.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// What print_escpos_silent does with a payload before its handler: admission, then the row's argument.
void admit_and_decode(benchmark::State& state, const std::string& text) {
  framework::Invocation invocation;
  invocation.command = "print_escpos_silent";
  invocation.payload = framework::JsonText{text};
  std::size_t worst = 0;
  std::string outcome;
  for (auto _ : state) {
    const std::size_t before = live_bytes.load();
    peak_bytes.store(before);
    if (auto refused = framework::admit_payload(invocation.command, invocation.payload)) {
      outcome = "refused: " + refused->substr(0, 60);
    } else {
      auto argument = bridge::take_print_request(invocation, invocation.command, "req");
      outcome = argument ? "decoded" : "rejected: " + argument.error().substr(0, 60);
      benchmark::DoNotOptimize(argument);
    }
    worst = std::max(worst, peak_bytes.load() - before);
  }
  state.counters["payload_MiB"] = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  state.counters["peak_per_byte"] = static_cast<double>(worst) / static_cast<double>(text.size());
  state.SetLabel(outcome);
}

void register_cases() {
  struct Case {
    const char* name;
    std::string (*text)();
  };
  // Each payload is built when its case runs, so only one is held at a time.
  static constexpr Case cases[] = {
      {"long_ticket_text", [] { return filled(R"({"req":{"mode":"tcp","text":")", "x", "", R"("}})"); }},
      {"escaped_ticket_text", [] { return filled(R"({"req":{"mode":"tcp","text":")", "\\u00e9", "", R"("}})"); }},
      {"surrogate_pairs", [] { return filled(R"({"req":{"mode":"tcp","text":")", "\\ud83d\\ude00", "", R"("}})"); }},
      {"array_of_empty_objects", [] { return filled("[", "{}", ",", "]"); }},
      {"array_of_empty_strings", [] { return filled("[", "\"\"", ",", "]"); }},
      {"array_of_zeros", [] { return filled("[", "0", ",", "]"); }},
      {"nested_126_deep", [] { return filled("[", nested(126), ",", "]"); }},
      {"request_nested_126_deep", [] { return filled(R"({"req":[)", nested(125), ",", "]}"); }},
      {"request_array_of_zeros", [] { return filled(R"({"req":["tcp",)", "0", ",", "]}"); }},
      {"many_unknown_members", [] { return filled(R"({"req":{"mode":"tcp",)", R"("a":0)", ",", "}}"); }},
      {"repeated_wanted_member", [] { return filled(R"({"req":{"mode":"tcp",)", R"("text":"abcdefgh")", ",", "}}"); }},
      {"repeated_request", [] { return filled("{", R"("req":{"mode":"tcp","text":"abcdefgh"})", ",", "}"); }},
      {"long_escaped_key", [] { return filled(R"({"req":{"mode":"tcp"},")", "\\u0041", "", R"(":0})"); }},
      {"long_number", [] { return filled(R"({"req":{"mode":"tcp","copies":)", "9", "", "}}"); }},
      {"invalid_at_the_end", [] { return filled("[", "{}", ",", "]x"); }},
  };
  for (const Case& c : cases) {
    benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { admit_and_decode(state, c.text()); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
}

const bool registered = (register_cases(), true);

}  // namespace

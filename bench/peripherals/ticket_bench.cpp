// Folding Spanish ticket text to the printer's 7-bit ASCII.

#include <benchmark/benchmark.h>

#include "peripherals/escpos_ticket.h"

namespace {

// The input is repeated to at least 1 MiB. Reserving once and clearing in each iteration keeps the
// buffer's capacity, so its allocation is not measured; throughput counts UTF-8 input bytes, not
// characters.
void BM_SanitizeSpanishText(benchmark::State& state) {
  std::string text;
  while (text.size() < (1u << 20)) text += "Año nuevo: piña, café y jamón. ¿Señor Muñoz? Pingüino, camión, acción.\n";
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  for (auto _ : state) {
    out.clear();
    corvela::peripherals::append_sanitized_ticket_text(text, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SanitizeSpanishText);

}  // namespace

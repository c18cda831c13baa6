// One whole dispatch, from the payload's JSON text to the reply's JSON text.

#include <benchmark/benchmark.h>

#include "bridge/dispatcher.h"
#include "json/decode.h"

namespace {

using namespace corvela;

// The runtime and reply_text are created once, outside the timed loop. The invocation is rebuilt
// in each iteration, so copying the payload text and wrapping the reply callback count towards the
// measured time.
void dispatch_text(benchmark::State& state, const char* command, std::string_view payload_text) {
  framework::TaskRuntime runtime(1, 1);
  std::string reply_text;
  for (auto _ : state) {
    framework::Invocation inv;
    inv.command = command;
    inv.payload = framework::JsonText{std::string(payload_text)};
    // The callback captures reply_text by reference and moves the body into it, so the string has
    // to be declared outside the loop, where it outlives each invocation.
    inv.reply = framework::Reply([&](framework::Outcome o) { reply_text = std::move(o.body); });
    bridge::dispatch_command(inv, bridge::host_commands(), runtime);
    benchmark::DoNotOptimize(reply_text);
  }
}

void BM_HardwareInfoDispatch(benchmark::State& state) { dispatch_text(state, "get_ruzudev_hardware_info", "{}"); }
BENCHMARK(BM_HardwareInfoDispatch);

// A typical print request of about 300 bytes.
constexpr std::string_view kPrintPayload =
    R"({"req":{"mode":"tcp","printerIp":"192.168.1.200","printerPort":9100,"openDrawer":true,"copies":1,)"
    R"("text":"CORVELA UP+ POS\nTicket 000123  31/12/2026 10:42\nCafé con leche   x2    3.40\n)"
    R"(Tostada integral x1    2.10\nZumo de naranja  x1    2.50\n------------------------------\n)"
    R"(TOTAL                  8.00\nGracias por su visita\n"}})";

void BM_PrintRequestReadAndDecode(benchmark::State& state) {
  for (auto _ : state) {
    // The read names the wanted member and passes its member table, and decoding then works on the
    // value found. Both dereferences are unchecked and rely on kPrintPayload being valid JSON with
    // a "req" object.
    auto req = json::read_member(kPrintPayload, "req", peripherals::print_request_members());
    auto decoded = peripherals::decode_print_request(**req);
    benchmark::DoNotOptimize(decoded);
  }
  state.SetLabel(std::to_string(kPrintPayload.size()) + " bytes");
}
BENCHMARK(BM_PrintRequestReadAndDecode);

}  // namespace

// The whole page path: what a page sends through the bridge (invoke key, command, arguments as JSON text
// or bytes) checked against the run's key, passed through the access gate, its arguments admitted, and
// dispatched through the command table to the framework's commands and the twelve host commands, whose
// printers, spooler, serial ports and network are no-ops here. A call with a wrong key gets no answer;
// every other call settles its promise exactly once; a refused one neither reads its arguments nor runs
// anything.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include <nlohmann/json.hpp>

#include "app/access_gate.h"
#include "bridge/commands.h"
#include "bridge/dispatcher.h"
#include "framework/application.h"
#include "framework/page_call.h"
#include "framework/task_runtime.h"
#include "framework/window_system.h"
#include "fuzz_check.h"
#include "manifest/access.h"
#include "peripherals/print_commands.h"
#include "peripherals/printer_list.h"
#include "peripherals/scale_command.h"
#include "peripherals/serial_list.h"
#include "platform/serial.h"
#include "platform/spooler.h"
#include "server/health_check.h"
#include "support/fake_window.h"

using namespace corvela;

namespace {

// The run's key, against which the target compares the key of each call.
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";

// ---- No-op transports ----

// A scale that answers the port's own name as its frame, so the frame parser sees page text too.
class EchoPort final : public platform::SerialPort {
 public:
  // The line ending is added here, so a port opened as "12.5" sends the six bytes "12.5\r\n".
  explicit EchoPort(std::string frame) : frame_(std::move(frame) + "\r\n") {}
  std::expected<void, platform::SerialError> write_all(std::span<const std::uint8_t>) override { return {}; }
  std::expected<void, platform::SerialError> flush() override { return {}; }
  std::expected<std::size_t, platform::SerialError> read(std::span<std::uint8_t> buffer) override {
    // Once the frame is used up, every further read reports a timeout at once, without waiting. A
    // reader that wants more than the frame holds thus gets an error instead of an endless run of
    // empty reads.
    if (offset_ == frame_.size())
      return std::unexpected(platform::SerialError{platform::SerialErrorKind::TimedOut, "timed out"});
    // A small buffer gets the frame in pieces: with room for 4 bytes, a 6-byte frame comes as 4,
    // then 2, then the timeout.
    const std::size_t n = std::min(buffer.size(), frame_.size() - offset_);
    std::copy_n(frame_.data() + offset_, n, reinterpret_cast<char*>(buffer.data()));
    offset_ += n;
    return n;
  }

 private:
  std::string frame_;
  std::size_t offset_ = 0;
};

class EchoPorts final : public platform::SerialPorts {
 public:
  // Each call makes a new port with its own copy of the name and its offset at 0, so nothing read
  // through one port affects the next.
  std::expected<std::unique_ptr<platform::SerialPort>, platform::SerialError> open(
      std::string_view name, const platform::SerialSettings&) override {
    return std::make_unique<EchoPort>(std::string(name));
  }
  std::expected<std::vector<platform::SerialPortInfo>, platform::SerialError> list() override {
    // One USB port with full details and one PCI port, so listing meets both kinds of port detail.
    return std::vector<platform::SerialPortInfo>{
        {"/dev/ttyUSB0", platform::UsbPortDetails{0x0403, 0x6001, "A1", "FTDI", "FT232R USB UART"}},
        {"/dev/ttyS0", platform::PciPort{}}};
  }
};

// A spooler with no printers.
class EmptySpooler final : public platform::Spooler {
 public:
  bool get_default_printer(char16_t*, std::uint32_t*) override { return false; }
  bool open_printer(const char16_t*, platform::PrinterHandle*) override { return false; }
  std::uint32_t start_doc_printer(platform::PrinterHandle, std::uint32_t, const platform::DocInfo1*) override {
    return 0;
  }
  bool start_page_printer(platform::PrinterHandle) override { return false; }
  bool write_printer(platform::PrinterHandle, const void*, std::uint32_t, std::uint32_t*) override { return false; }
  bool end_page_printer(platform::PrinterHandle) override { return false; }
  bool end_doc_printer(platform::PrinterHandle) override { return false; }
  bool close_printer(platform::PrinterHandle) override { return false; }
  // Succeeds with zero bytes needed and zero entries returned, so listing printers yields an empty
  // list and not an error. The caller's buffer is left untouched.
  bool enum_printers(std::uint32_t, std::uint32_t, std::byte*, std::uint32_t, std::uint32_t* needed,
                     std::uint32_t* returned) override {
    *needed = 0;
    *returned = 0;
    return true;
  }
  std::uint32_t last_error() override { return 0; }
};

// Counts handler runs over the whole process, not per input, so the target compares it with a
// value taken just before the call. It is atomic because dispatch is given a task runtime and
// handlers may run on its threads.
std::atomic<int> handlers_run{0};

// Moves the decoded request out of the argument. The type must be the one the row's decoder
// stored: std::get throws std::bad_variant_access for any other.
template <class T>
T take(bridge::Argument& argument) {
  return std::get<T>(std::move(argument));
}

// The program's table, its transports replaced: the printers and the spooler take every job, the scale
// answers the port's name, the spooler lists no printer, and every server refuses at once.
bridge::CommandTable make_table() {
  // The transports are static because the handlers below use them without capturing them, and the
  // table goes on calling those handlers after this function has returned.
  static const peripherals::PrintTransports transports{
      [](std::string_view, std::uint16_t, std::span<const std::uint8_t>) -> std::expected<void, std::string> {
        return {};
      },
      [](const std::optional<std::string>& name,
         std::span<const std::uint8_t>) -> std::expected<std::string, std::string> { return name.value_or("Caja"); }};
  static EchoPorts ports;
  static EmptySpooler spooler;
  // Every server name resolves to the same loopback address, and connecting fails without opening
  // a socket. The clock is the real one.
  static const server::ProbeNet net{
      [](std::string_view) { return platform::resolve_socket_addresses("127.0.0.1:9"); },
      [](const platform::SocketAddress&,
         std::chrono::nanoseconds) -> std::expected<platform::TcpConnection, std::string> {
        return std::unexpected(std::string("Connection refused (os error 111)"));
      },
      [] { return server::ProbeNet::Clock::now(); }};

  // Only handlers are replaced in this copy of the table. Names and the other columns stay as the
  // program has them, so the target exercises the real argument decoding.
  bridge::CommandTable table = bridge::host_commands();
  // The replaced handlers share one shape: take the typed request if there is one, run the
  // peripheral code on the transports above, then pass on its error or encode its result as the
  // reply body.
  bridge::row_of(table, "print_escpos_silent").handler = [](bridge::Argument argument,
                                                            const bridge::Supplied&) -> bridge::HandlerResult {
    auto printed = peripherals::print_escpos_silent(take<peripherals::PrintEscPosRequest>(argument), transports);
    if (!printed) return std::unexpected(printed.error());
    return peripherals::encode_print_result(*printed);
  };
  bridge::row_of(table, "open_cash_drawer").handler = [](bridge::Argument argument,
                                                         const bridge::Supplied&) -> bridge::HandlerResult {
    auto pulsed = peripherals::open_cash_drawer(take<peripherals::CashDrawerRequest>(argument), transports);
    if (!pulsed) return std::unexpected(pulsed.error());
    return peripherals::encode_print_result(*pulsed);
  };
  bridge::row_of(table, "read_scale_weight").handler = [](bridge::Argument argument,
                                                          const bridge::Supplied&) -> bridge::HandlerResult {
    auto reading = peripherals::read_scale_weight(take<peripherals::ReadScaleRequest>(argument), ports);
    if (!reading) return std::unexpected(reading.error());
    return peripherals::encode_scale_reading(*reading);
  };
  bridge::row_of(table, "list_serial_ports").handler = [](bridge::Argument,
                                                          const bridge::Supplied&) -> bridge::HandlerResult {
    auto entries = peripherals::list_serial_ports(ports);
    if (!entries) return std::unexpected(entries.error());
    return peripherals::encode_serial_port_list(*entries);
  };
  bridge::row_of(table, "list_system_printers").handler = [](bridge::Argument,
                                                             const bridge::Supplied&) -> bridge::HandlerResult {
    auto names = peripherals::list_system_printers(spooler);
    if (!names) return std::unexpected(names.error());
    return nlohmann::json(*names).dump();
  };
  bridge::row_of(table, "check_server_health").handler = [](bridge::Argument argument,
                                                            const bridge::Supplied&) -> bridge::HandlerResult {
    auto checked = server::check_server_health(take<std::string>(argument), net);
    if (!checked) return std::unexpected(checked.error());
    return server::encode_health_result(*checked);
  };
  // The others reach no transport: the application handle and the window are this target's own.
  for (bridge::HostCommand& row : table) {
    // This loop must follow the replacements, or a handler assigned later would lose its counter.
    // The old handler is moved into the capture before the new one takes its place in the row.
    row.handler = [handler = std::move(row.handler)](bridge::Argument argument, const bridge::Supplied& supplied) {
      // Counted before the handler runs, so one that fails is counted too.
      ++handlers_run;
      return handler(std::move(argument), supplied);
    };
  }
  return table;
}

// The objects every input shares. The command handler captures `this` and the application is
// handed `system`, so a Host must stay at one address for as long as the application is used.
struct Host {
  framework::TaskRuntime runtime{1, 1};
  test::FakeWindowSystem system;
  std::unique_ptr<framework::Application> app;
  framework::AccessGate gate;
  bridge::CommandTable table = make_table();

  Host() {
    auto access = manifest::build_access_table(manifest::kCloudHost);
    // FUZZ_CHECK evaluates its message arguments only when the condition fails, so error() is not
    // called on a table that was built.
    FUZZ_CHECK(access.has_value(), "%s", access.error().c_str());
    // The gate is kept here as well as given to the application: the target asks it for the
    // verdict itself, then checks that the application acted on the same one.
    gate = app::make_access_gate(*access);
    framework::Registrations registrations;
    registrations.access_gate = gate;
    registrations.command_handler = [this](framework::Invocation& invocation) {
      return bridge::dispatch_command(invocation, table, runtime);
    };
    app = std::make_unique<framework::Application>(std::move(registrations),
                                                   framework::AppInfo{"Corvela Up+", "2.0.0", "id", "6.4.2"}, system);
  }
};

// Built on the first call and reused by every later input, which spares each one the cost of new
// threads and tables.
Host& host() {
  static Host* instance = new Host();  // lives to the end: the runtime's threads outlast any static order
  return *instance;
}

// What came back to the page, counted.
struct Settled {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;
  framework::Outcome outcome;

  // Returns true as soon as one answer is in, even if it came before the wait began, and false
  // after five seconds without one. It does not wait for a second answer; the caller checks the
  // count.
  bool wait() {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(5), [&] { return count > 0; });
  }
};

// Commands outside the host table: framework and plugin names, an unknown plugin, a near miss of a
// host command and the empty name. The position in this list decides which byte picks a name, so
// reordering it changes what saved inputs mean.
constexpr std::array<std::string_view, 10> kOtherCommands{
    "ruzudev:app|name",
    "ruzudev:app|version",
    "ruzudev:app|identifier",
    "ruzudev:app|framework_version",
    "ruzudev:autostart|enable",
    "ruzudev:window-state|save_window_state",
    "ruzudev:__channel_data|fetch",
    "ruzudev:unknown|x",
    "print_escpos_silent2",
    "",
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Flags byte (bit 0: arguments as bytes; bit 1: window "other"; bit 2: a wrong key), then the sender,
  // NUL, the command (one byte below 0x20 picks a known name), NUL, the arguments.
  if (size == 0) return 0;
  const std::uint8_t flags = data[0];
  auto fields = fuzz::split_fields(fuzz::as_text(data + 1, size - 1), 3);
  // Pads short inputs with empty fields, so an input without NULs has an empty command and empty
  // arguments. The third field keeps any further NULs.
  fields.resize(3);
  std::string command(fields[1]);
  if (command.size() == 1 && static_cast<unsigned char>(command[0]) < 0x20) {
    const std::size_t pick = static_cast<unsigned char>(command[0]);
    // Low numbers pick host commands by row, the rest wrap around the other list. With twelve host
    // commands, byte 3 picks row 3, byte 13 picks kOtherCommands[1], and so does byte 23, as (23 -
    // 12) % 10 is 1.
    command = pick < bridge::host_commands().size()
                  ? std::string(bridge::host_commands()[pick].name)
                  : std::string(kOtherCommands[(pick - bridge::host_commands().size()) % kOtherCommands.size()]);
  }

  // The transport's first step: a call with another key is dropped before anything else looks at it.
  const std::string_view key = (flags & 4) != 0 ? "fedcba9876543210fedcba9876543210" : kKey;
  // A wrong key ends the run here, as it should. If it were accepted, the check below would abort.
  if (!framework::invoke_key_matches(kKey, key)) return 0;
  FUZZ_CHECK((flags & 4) == 0, "a wrong key matched");

  framework::Payload args;
  if ((flags & 1) != 0) {
    // The same field goes in either as raw bytes or as JSON text. Neither is validated here, so
    // malformed arguments reach the code under test.
    args = framework::RawBytes(fields[2].begin(), fields[2].end());
  } else {
    args = framework::JsonText{std::string(fields[2])};
  }
  Host& h = host();
  auto settled = std::make_shared<Settled>();
  framework::Invocation invocation;
  invocation.command = command;
  invocation.window = std::make_shared<test::FakeWindow>((flags & 2) != 0 ? "other" : "main");
  invocation.sender_url = std::string(fields[0]);
  invocation.webview_label = "main";
  invocation.reply = framework::Reply([settled](framework::Outcome outcome) {
    std::lock_guard lock(settled->mutex);
    ++settled->count;
    settled->outcome = std::move(outcome);
    settled->changed.notify_all();
  });
  // Asked before invoke() because the invocation is moved away there. The result decides which set
  // of checks applies below.
  const std::optional<std::string> refusal = h.gate(invocation);
  const int run_before = handlers_run.load();
  int reads = 0;
  // The application calls this when it wants the arguments. It captures locals by reference, so it
  // must not run after this function returns. A second read would find `args` already moved from,
  // and the count below reveals it.
  h.app->invoke(std::move(invocation), [&reads, &args]() -> std::expected<framework::Payload, std::string> {
    ++reads;
    return std::move(args);
  });
  // Runs the work posted to the window system before the wait starts; a reply that depends on such
  // work could not arrive while this thread is blocked.
  h.system.run_posted();

  FUZZ_CHECK(settled->wait(), "%s never settled", fuzz::escaped(command).c_str());
  {
    // Held while the checks read the count and the outcome, which the reply writes under the same
    // mutex.
    std::lock_guard lock(settled->mutex);
    FUZZ_CHECK(settled->count == 1, "%s settled %d times", fuzz::escaped(command).c_str(), settled->count);
    if (refusal) {
      // The page must get the gate's own message, word for word, as a rejection.
      FUZZ_CHECK(!settled->outcome.ok && settled->outcome.body == *refusal, "refused %s answered %s",
                 fuzz::escaped(command).c_str(), fuzz::escaped(settled->outcome.body).c_str());
      FUZZ_CHECK(reads == 0, "refused %s read its arguments", fuzz::escaped(command).c_str());
      FUZZ_CHECK(handlers_run.load() == run_before, "refused %s ran a handler", fuzz::escaped(command).c_str());
    } else {
      // Holds for any call the gate lets through, including one whose command turns out to be
      // unknown.
      FUZZ_CHECK(reads == 1, "%s read its arguments %d times", fuzz::escaped(command).c_str(), reads);
    }
    // The branch is empty because a refusal was compared in full above, which leaves the two
    // checks below to calls that passed the gate.
    if (refusal) {
    } else if (settled->outcome.ok) {
      // A success body has to be JSON text, so a handler that returned a bare string without
      // quotes would fail here.
      FUZZ_CHECK(nlohmann::json::accept(settled->outcome.body), "%s answered %s, which is not JSON",
                 fuzz::escaped(command).c_str(), fuzz::escaped(settled->outcome.body).c_str());
    } else {
      FUZZ_CHECK(!settled->outcome.body.empty(), "%s rejected without a message", fuzz::escaped(command).c_str());
    }
  }
  return 0;
}

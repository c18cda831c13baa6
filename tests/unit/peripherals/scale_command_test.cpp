/*
 * Tests the read loop of read_scale_weight against a scripted serial port, step by step.
 * ScriptedPorts hands its script to the one port it opens, and that port answers each read with
 * the next step: bytes, no bytes or an error. What happens to the port is written to a PortRecord
 * kept by ScriptedPorts, so it can be examined after the command has destroyed the port.
 */
#include "peripherals/scale_command.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "peripherals/scale_frame.h"

namespace corvela::peripherals {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The protocol comes before the baud rate here, but the request takes them the other way round, so
// the order in the braces matters.
ReadScaleRequest request_for(std::string port, std::optional<std::string> protocol = std::nullopt,
                             std::optional<std::uint32_t> baud = std::nullopt) {
  return ReadScaleRequest{std::move(port), baud, std::move(protocol)};
}

// --- Against a scripted port, for the read loop's exact rules -----------------------------------------------

struct ScriptStep {
  // At most 64 characters, the size of the read buffer, because read() copies them without a
  // bounds check.
  std::string bytes;                           // what one read answers (may be empty: zero bytes)
  std::optional<platform::SerialError> error;  // or the error it fails with
};

// Lives outside the port, since closed can only be seen once the port is gone.
struct PortRecord {
  std::string opened_name;
  platform::SerialSettings settings;
  std::string written;
  int flushes = 0;
  int reads = 0;
  bool closed = false;
};

class ScriptedPort final : public platform::SerialPort {
 public:
  ScriptedPort(std::deque<ScriptStep> script, bool fail_writes, PortRecord& record)
      : script_(std::move(script)), fail_writes_(fail_writes), record_(record) {}
  // Destroying the port is what counts as closing it.
  ~ScriptedPort() override { record_.closed = true; }

  std::expected<void, platform::SerialError> write_all(std::span<const std::uint8_t> bytes) override {
    // Recorded before the failure is returned, so a failed write still shows what was attempted.
    record_.written.append(bytes.begin(), bytes.end());
    if (fail_writes_) return std::unexpected(platform::SerialError{platform::SerialErrorKind::System, "w"});
    return {};
  }
  std::expected<void, platform::SerialError> flush() override {
    ++record_.flushes;
    if (fail_writes_) return std::unexpected(platform::SerialError{platform::SerialErrorKind::System, "f"});
    return {};
  }
  std::expected<std::size_t, platform::SerialError> read(std::span<std::uint8_t> buffer) override {
    ++record_.reads;
    EXPECT_EQ(buffer.size(), 64u);
    // A finished script acts like a silent line. The short sleep keeps a caller that retries after
    // time-outs from spinning.
    if (script_.empty()) {
      std::this_thread::sleep_for(10ms);
      return std::unexpected(platform::SerialError{platform::SerialErrorKind::TimedOut, "Operation timed out"});
    }
    ScriptStep step = std::move(script_.front());
    script_.pop_front();
    // An error takes precedence: any bytes in the same step are dropped.
    if (step.error) return std::unexpected(*step.error);
    std::copy(step.bytes.begin(), step.bytes.end(), buffer.begin());
    return step.bytes.size();
  }

 private:
  std::deque<ScriptStep> script_;
  bool fail_writes_;
  PortRecord& record_;
};

class ScriptedPorts final : public platform::SerialPorts {
 public:
  std::deque<ScriptStep> script;
  bool fail_writes = false;
  PortRecord record;

  std::expected<std::unique_ptr<platform::SerialPort>, platform::SerialError> open(
      std::string_view name, const platform::SerialSettings& settings) override {
    record.opened_name = std::string(name);
    record.settings = settings;
    // The script is moved into the port, so a ScriptedPorts serves one open; it must also outlive
    // the port, which holds a reference to record.
    return std::make_unique<ScriptedPort>(std::move(script), fail_writes, record);
  }
  std::expected<std::vector<platform::SerialPortInfo>, platform::SerialError> list() override { return {}; }
};

const platform::SerialError kTimedOut{platform::SerialErrorKind::TimedOut, "Operation timed out"};

TEST(ScaleReadLoop, OpensTheTrimmedNameWithTheFixedSettings) {
  // Only an absent rate becomes 9600; a given 0 is passed on as 0.
  for (auto [baud, expected] :
       {std::pair<std::optional<std::uint32_t>, std::uint32_t>{std::nullopt, 9600}, {0, 0}, {115200, 115200}}) {
    ScriptedPorts ports;
    ports.script = {{"1kg\r\n", {}}};
    // Trimming covers the ideographic space U+3000 as well as the line end.
    auto result = read_scale_weight(request_for("\u3000COM3\r\n", "generic", baud), ports);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(ports.record.opened_name, "COM3");
    EXPECT_EQ(ports.record.settings.baud_rate, expected);
    EXPECT_EQ(ports.record.settings.timeout, 350ms);
    EXPECT_EQ(ports.record.written, "W\r\n");
    EXPECT_EQ(ports.record.flushes, 1);
  }
}

// The request sent to the scale is best effort: even when it cannot be written or flushed, the
// weight that arrives is used.
TEST(ScaleReadLoop, FailedWriteAndFlushStillRead) {
  ScriptedPorts ports;
  ports.fail_writes = true;
  ports.script = {{"2kg\r\n", {}}};
  auto result = read_scale_weight(request_for("COM3"), ports);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->weightKg, 2.0);
  EXPECT_TRUE(ports.record.closed);
}

TEST(ScaleReadLoop, LineEndCountsOnlyInTheChunkThatBringsTheTotalAboveThree) {
  ScriptedPorts ports;
  // "1\r" has a line end but only 2 bytes in all; "23" then has none, so reading goes on to "lb".
  ports.script = {{"1\r", {}}, {"", {}}, {"23", {}}, {"lb", {}}, {{}, kTimedOut}, {"never", {}}};
  auto result = read_scale_weight(request_for("COM3"), ports);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->raw, "1\r23lb");
  // The totals after each read are 2, 2, 4 and 6 bytes. The fifth read times out with bytes in
  // hand, which ends the reading normally, and "never" stays unread.
  EXPECT_EQ(ports.record.reads, 5);
}

TEST(ScaleReadLoop, TimeOutsBeforeTheFirstByteKeepReading) {
  ScriptedPorts ports;
  ports.script = {{{}, kTimedOut}, {{}, kTimedOut}, {"3.5 kg\n", {}}, {"never", {}}};
  auto result = read_scale_weight(request_for("COM3"), ports);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->weightKg, 3.5);
  // Two time-outs with nothing received are passed over. The third read brings 7 bytes with a line
  // end, which is enough to stop at once.
  EXPECT_EQ(ports.record.reads, 3);
}

TEST(ScaleReadLoop, ReadErrorAfterBytesRejectsAndCloses) {
  ScriptedPorts ports;
  ports.script = {{"1.2", {}},
                  {{}, platform::SerialError{platform::SerialErrorKind::System, "Input/output error (os error 5)"}}};
  auto result = read_scale_weight(request_for(" COM3"), ports);
  ASSERT_FALSE(result.has_value());
  // Unlike a time-out, this error discards the "1.2" already read. The message quotes the port
  // name as requested, so its leading blank makes two blanks after "en".
  EXPECT_EQ(result.error(), "Error leyendo báscula en  COM3: Input/output error (os error 5)");
  EXPECT_TRUE(ports.record.closed);
}

}  // namespace
}  // namespace corvela::peripherals

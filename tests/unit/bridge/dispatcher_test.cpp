#include "bridge/dispatcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "bridge/commands.h"
#include "support/fake_window.h"

namespace corvela::bridge {
namespace {

using framework::Outcome;

// Collects what a reply settled with; safe to wait on and to read from another thread.
struct Settled {
  std::mutex mutex;
  std::condition_variable cv;
  std::optional<Outcome> outcome;
  int count = 0;  // guarded by mutex

  framework::Reply reply() {
    return framework::Reply([this](Outcome o) {
      std::lock_guard lock(mutex);
      outcome = std::move(o);
      ++count;
      cv.notify_all();
    });
  }
  Outcome wait() {
    std::unique_lock lock(mutex);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return outcome.has_value(); });
    return outcome.value_or(Outcome{false, "<never settled>"});
  }
  int times() {
    std::lock_guard lock(mutex);
    return count;
  }
};

// The program's table with handlers that record which one ran and with what.
struct Recorder {
  std::string last;
  CommandTable table() {
    CommandTable t = host_commands();
    auto wire = [&t](std::string_view name, Handler handler) { row_of(t, name).handler = std::move(handler); };
    wire("print_escpos_silent", [this](Argument a, const Supplied&) -> HandlerResult {
      last = "print:" + std::get<peripherals::PrintEscPosRequest>(a).mode;
      return R"({"ok":true})";
    });
    wire("open_cash_drawer", [this](Argument a, const Supplied&) -> HandlerResult {
      last = "drawer:" + std::get<peripherals::CashDrawerRequest>(a).mode;
      return std::unexpected(std::string("No se pudo conectar"));
    });
    wire("read_scale_weight", [this](Argument a, const Supplied&) -> HandlerResult {
      last = "scale:" + std::get<peripherals::ReadScaleRequest>(a).port;
      return R"({"ok":false})";
    });
    wire("list_serial_ports", [this](Argument, const Supplied&) -> HandlerResult {
      last = "ports";
      return "[]";
    });
    wire("list_system_printers", [this](Argument, const Supplied&) -> HandlerResult {
      last = "printers";
      return "[]";
    });
    wire("get_autostart_enabled", [this](Argument, const Supplied& s) -> HandlerResult {
      last = s.app ? "get_autostart" : "get_autostart without app";
      return "false";
    });
    wire("set_autostart_enabled", [this](Argument a, const Supplied&) -> HandlerResult {
      const bool on = std::get<bool>(a);
      last = on ? "set_autostart:true" : "set_autostart:false";
      return on ? "true" : "false";
    });
    wire("toggle_fullscreen", [this](Argument, const Supplied& s) -> HandlerResult {
      last = "fullscreen:" + s.window->label();
      return "true";
    });
    wire("hide_to_tray", [this](Argument, const Supplied& s) -> HandlerResult {
      last = "hide:" + s.window->label();
      return "true";
    });
    wire("exit_ruzudev_app", [this](Argument, const Supplied&) -> HandlerResult {
      last = "exit";
      return "null";
    });
    wire("get_ruzudev_hardware_info", [this](Argument, const Supplied&) -> HandlerResult {
      last = "info";
      return R"({"os":"x"})";
    });
    wire("check_server_health", [this](Argument a, const Supplied&) -> HandlerResult {
      last = "health:" + std::get<std::string>(a);
      return "{}";
    });
    return t;
  }
};

// A count that threads bring down and wait on, every wait bounded so a fault fails the test instead of
// hanging it. (Not std::latch: the MinGW-w64 GCC 12 library can miss its wake-up.)
class Countdown {
 public:
  explicit Countdown(int count) : count_(count) {}
  void count_down() {
    std::lock_guard lock(mutex_);
    if (count_ > 0 && --count_ == 0) cv_.notify_all();
  }
  bool wait(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, limit, [&] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int count_;  // guarded by mutex_
};

class Dispatch : public testing::Test {
 protected:
  // Dispatches one invocation and waits for its reply; nullopt when the name was not handled.
  std::optional<Outcome> call(const std::string& command, framework::Payload payload) {
    Settled settled;
    framework::Invocation inv;
    inv.command = command;
    inv.payload = std::move(payload);
    inv.window = window_;
    inv.app = &app_;
    inv.reply = settled.reply();
    if (!dispatch_command(inv, table_, runtime_)) return std::nullopt;
    Outcome outcome = settled.wait();
    EXPECT_EQ(settled.times(), 1);
    return outcome;
  }
  std::optional<Outcome> call(const std::string& command, const char* json_text) {
    return call(command, framework::JsonText{json_text});
  }

  Recorder recorder_;
  CommandTable table_ = recorder_.table();
  framework::TaskRuntime runtime_{2, 4};
  test::FakeAppHandle app_;
  std::shared_ptr<framework::Window> window_ = std::make_shared<test::FakeWindow>();
};

TEST_F(Dispatch, NamesMatchExactly) {
  for (const char* name : {"Hide_to_tray", "hide_to_tray ", "hide_to_traY", "hide_to_tra", "", "HIDE_TO_TRAY",
                           "ruzudev:hide_to_tray", "print_escpos_silent2"}) {
    EXPECT_FALSE(call(name, "{}").has_value()) << name;
  }
  EXPECT_FALSE(call(std::string("hide_to_tray\0", 13), "{}").has_value());
  EXPECT_FALSE(call(std::string(1 << 20, 'a'), "{}").has_value());
  for (const HostCommand& row : host_commands()) {
    EXPECT_EQ(find_command(host_commands(), row.name), &row) << row.name;
    EXPECT_EQ(row.key.empty(), row.decode == nullptr) << row.name;
  }
}

TEST_F(Dispatch, ArgumentFaultsNeverReachTheBody) {
  struct Case {
    const char* command;
    framework::Payload payload;
    const char* rejection;
  };
  const Case cases[] = {
      {"print_escpos_silent", framework::JsonText{"{}"},
       "invalid args `req` for command `print_escpos_silent`: command print_escpos_silent missing required key req"},
      {"print_escpos_silent", framework::JsonText{"[1]"},
       "invalid args `req` for command `print_escpos_silent`: command print_escpos_silent missing required key req"},
      {"open_cash_drawer", framework::JsonText{R"("req")"},
       "invalid args `req` for command `open_cash_drawer`: command open_cash_drawer missing required key req"},
      {"print_escpos_silent", framework::RawBytes{1, 2, 3},
       "invalid args `req` for command `print_escpos_silent`: command print_escpos_silent expected a value for key "
       "req but the IPC call used a bytes payload"},
      {"print_escpos_silent", framework::JsonText{R"({"req":{"copies":-1}})"},
       "invalid args `req` for command `print_escpos_silent`: invalid value: integer `-1`, expected u8"},
      {"read_scale_weight", framework::JsonText{R"({"req":{"baudRate":9600.0}})"},
       "invalid args `req` for command `read_scale_weight`: invalid type: floating point `9600.0`, expected u32"},
      {"open_cash_drawer", framework::JsonText{R"({"req":null})"},
       "invalid args `req` for command `open_cash_drawer`: invalid type: null, expected struct CashDrawerRequest"},
      {"set_autostart_enabled", framework::JsonText{R"({"enabled":"true"})"},
       "invalid args `enabled` for command `set_autostart_enabled`: invalid type: string \"true\", expected a boolean"},
      {"set_autostart_enabled", framework::JsonText{R"({"enabled":null})"},
       "invalid args `enabled` for command `set_autostart_enabled`: invalid type: null, expected a boolean"},
      {"set_autostart_enabled", framework::JsonText{R"({"enabled":1})"},
       "invalid args `enabled` for command `set_autostart_enabled`: invalid type: integer `1`, expected a boolean"},
      {"set_autostart_enabled", framework::JsonText{R"({"Enabled":true})"},
       "invalid args `enabled` for command `set_autostart_enabled`: command set_autostart_enabled missing required "
       "key enabled"},
      // Integers beyond 64 bits are out of range like any other, also as a page's JSON.stringify writes 2^64.
      {"print_escpos_silent", framework::JsonText{R"({"req":{"mode":"tcp","copies":18446744073709551616}})"},
       "invalid args `req` for command `print_escpos_silent`: invalid value: integer `18446744073709551616`, "
       "expected u8"},
      {"print_escpos_silent", framework::JsonText{R"({"req":{"mode":"tcp","printerPort":18446744073709552000}})"},
       "invalid args `req` for command `print_escpos_silent`: invalid value: integer `18446744073709552000`, "
       "expected u16"},
      {"read_scale_weight", framework::JsonText{R"({"req":["COM1",-99999999999999999999,null]})"},
       "invalid args `req` for command `read_scale_weight`: invalid value: integer `-99999999999999999999`, "
       "expected u32"},
      {"check_server_health", framework::JsonText{R"({"url":5})"},
       "invalid args `url` for command `check_server_health`: invalid type: integer `5`, expected a string"},
      {"check_server_health", framework::RawBytes{},
       "invalid args `url` for command `check_server_health`: command check_server_health expected a value for key "
       "url but the IPC call used a bytes payload"},
  };
  for (const auto& c : cases) {
    recorder_.last.clear();
    auto outcome = call(c.command, c.payload);
    ASSERT_TRUE(outcome.has_value()) << c.command;
    EXPECT_FALSE(outcome->ok);
    EXPECT_EQ(outcome->body, c.rejection);
    EXPECT_EQ(recorder_.last, "") << "the body ran for " << c.command;
  }
}

TEST_F(Dispatch, OutcomesFollowTheResultConvention) {
  auto printed = call("print_escpos_silent", R"({"req":{"mode":"tcp"},"other":1})");
  EXPECT_TRUE(printed->ok);
  EXPECT_EQ(printed->body, R"({"ok":true})");
  EXPECT_EQ(recorder_.last, "print:tcp");

  auto drawer = call("open_cash_drawer", R"({"req":["tcp",null,null,null]})");
  EXPECT_FALSE(drawer->ok);
  EXPECT_EQ(drawer->body, "No se pudo conectar");

  // The last of equal keys counts, and members nothing reads are passed over whatever they hold.
  auto last = call("print_escpos_silent", R"({"req":{"mode":"a"},"junk":[[[{"x":[1,{}]}]]],"req":{"mode":"b"}})");
  EXPECT_TRUE(last->ok);
  EXPECT_EQ(recorder_.last, "print:b");

  auto set = call("set_autostart_enabled", R"({"enabled":true})");
  EXPECT_EQ(set->body, "true");
  EXPECT_EQ(recorder_.last, "set_autostart:true");
}

TEST_F(Dispatch, CommandsWithoutKeysIgnoreThePayload) {
  auto info = call("get_ruzudev_hardware_info", framework::RawBytes{0xFF, 0x00});
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->ok);
  EXPECT_EQ(info->body, R"({"os":"x"})");

  // A member named window changes nothing: the calling window is the one acted on.
  auto hidden = call("hide_to_tray", R"({"window":"other"})");
  EXPECT_TRUE(hidden->ok);
  EXPECT_EQ(recorder_.last, "hide:main");

  EXPECT_TRUE(call("list_serial_ports", "null")->ok);
  EXPECT_TRUE(call("exit_ruzudev_app", "[1,2]")->ok);
}

// Checks share nothing: two at once both run on the blocking pool (neither ends before both have started),
// other commands are answered meanwhile, and each settles with its own result.
TEST_F(Dispatch, HealthChecksRunSideBySideWhileOtherCommandsAreAnswered) {
  Countdown started(2);
  Countdown release(1);
  row_of(table_, "check_server_health").handler = [&](Argument a, const Supplied&) -> HandlerResult {
    started.count_down();
    release.wait();
    return json::quote(std::get<std::string>(a));
  };
  Settled first, second;
  auto invoke = [&](const char* url, Settled& s) {
    framework::Invocation inv;
    inv.command = "check_server_health";
    inv.payload = framework::JsonText{R"({"url":")" + std::string(url) + "\"}"};
    inv.app = &app_;
    inv.reply = s.reply();
    EXPECT_TRUE(dispatch_command(inv, table_, runtime_));
  };
  invoke("https://a.example", first);
  invoke("https://b.example", second);
  const bool side_by_side = started.wait();
  if (!side_by_side) release.count_down();
  ASSERT_TRUE(side_by_side) << "the two checks did not run side by side";
  auto info = call("get_ruzudev_hardware_info", "{}");
  EXPECT_TRUE(info->ok);
  EXPECT_EQ(first.times() + second.times(), 0);
  release.count_down();

  EXPECT_EQ(first.wait().body, "\"https://a.example\"");
  EXPECT_EQ(second.wait().body, "\"https://b.example\"");
  EXPECT_EQ(first.times(), 1);
  EXPECT_EQ(second.times(), 1);
}

TEST_F(Dispatch, AHealthCheckThatThrowsStillSettlesItsReply) {
  row_of(table_, "check_server_health").handler = [](Argument, const Supplied&) -> HandlerResult {
    throw std::runtime_error("sin memoria");
  };
  auto outcome = call("check_server_health", R"({"url":"https://a.example"})");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->ok);
  // The task number varies.
  const std::string before = "Error verificando conectividad con el servidor: task ";
  const std::string after = " panicked with message sin memoria";
  ASSERT_THAT(outcome->body, ::testing::StartsWith(before));
  ASSERT_THAT(outcome->body, ::testing::EndsWith(after));
  const std::string number = outcome->body.substr(before.size(), outcome->body.size() - before.size() - after.size());
  EXPECT_FALSE(number.empty());
  EXPECT_EQ(number.find_first_not_of("0123456789"), std::string::npos) << outcome->body;
}

// The real health check handler: a refused address is answered with the rules' message from the task.
TEST_F(Dispatch, TheRealHealthCheckRejectsARefusedAddress) {
  table_ = host_commands();
  auto outcome = call("check_server_health", R"({"url":"ftp://pos.example.com"})");
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->ok);
  EXPECT_EQ(outcome->body, "Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local.");
}

TEST_F(Dispatch, HugeTicketTextIsDecoded) {
  framework::JsonText payload{R"({"req":{"mode":"tcp","text":")" + std::string(10 << 20, 'x') + "\"}}"};
  auto outcome = call("print_escpos_silent", std::move(payload));
  EXPECT_TRUE(outcome->ok);
}

}  // namespace
}  // namespace corvela::bridge

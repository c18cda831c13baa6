#pragma once
// The one fake of the framework's window, with the application handle and the window system around it,
// for every area that drives window operations: the window keeps its state, records each operation asked
// of it in order, and fails the operations a test names with the text it gives.
//
//   auto window = std::make_shared<corvela::test::FakeWindow>("main");
//   window->fail("hide", "sin ventana nativa");          // hide() now answers that failure
//   corvela::test::FakeAppHandle app;
//   app.add_window(window);                              // app.window("main") finds it
//   ... run the code under test ...
//   EXPECT_EQ(window->calls, (std::vector<std::string>{"show", "unminimize", "set_focus"}));
//   EXPECT_EQ(app.exit_requests, std::vector<int>{0});
//   app.trays.back().on_menu_event({"open"});           // the settings of the last tray icon created
//
// Operation names are the Window method names; set_fullscreen and set_decorations are recorded with
// their argument ("set_fullscreen(true)"), eval and navigate with theirs ("eval(window.location.reload())").
// A failing operation changes no state; after one that succeeds, on_change (when set) hears its name, as a
// real window reports its own moves and resizes.
//
// FakeWindowSystem stands in for the Qt half under the application builder: it records what the
// application asked of it, creates the one FakeWindow, and runs a test's script inside its "event loop".
//
//   corvela::test::FakeWindowSystem system;
//   system.while_running = [](corvela::test::FakeWindowSystem& s) {
//     auto outcome = s.invoke("get_ruzudev_hardware_info");   // as a page would, on the loop
//     s.close_window();                                        // a close request from the window system
//   };
//   auto status = builder.run(manifest, system);              // exec() ends with the status of quit()

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/app_handle.h"
#include "framework/invocation.h"
#include "framework/managed_state.h"
#include "framework/reply.h"
#include "framework/tray.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace corvela::test {

class FakeWindow final : public framework::Window {
 public:
  explicit FakeWindow(std::string label = "main") : label_(std::move(label)) {}

  // Makes the operation `op` fail with `message` from now on (until cleared).
  void fail(const std::string& op, std::string message) { failures[op] = std::move(message); }
  void clear_failure(const std::string& op) { failures.erase(op); }

  // State, readable and settable by tests.
  bool visible = true;
  bool minimized = false;
  bool maximized = false;
  bool fullscreen = false;
  bool decorated = true;
  bool focused = false;
  framework::Size size{1366, 860};
  framework::Position position{0, 0};
  std::vector<framework::Monitor> monitor_list{{framework::Position{0, 0}, framework::Size{1920, 1080}}};

  // What was asked, in order.
  std::vector<std::string> calls;
  std::vector<std::string> scripts;      // every eval() text that succeeded
  std::vector<std::string> navigations;  // every navigate() address that succeeded
  std::map<std::string, std::string> failures;
  std::function<void(const std::string& op)> on_change;

  std::string label() const override { return label_; }

  framework::Status show() override {
    return run("show", [&] { visible = true; });
  }
  framework::Status hide() override {
    return run("hide", [&] { visible = false; });
  }
  framework::Status unminimize() override {
    return run("unminimize", [&] { minimized = false; });
  }
  framework::Status set_focus() override {
    return run("set_focus", [&] { focused = true; });
  }
  framework::Status maximize() override {
    return run("maximize", [&] { maximized = true; });
  }

  framework::Result<bool> is_fullscreen() override { return query("is_fullscreen", fullscreen); }
  framework::Status set_fullscreen(bool on) override {
    return run("set_fullscreen", on ? "set_fullscreen(true)" : "set_fullscreen(false)", [&] { fullscreen = on; });
  }
  framework::Result<bool> is_maximized() override { return query("is_maximized", maximized); }
  framework::Result<bool> is_minimized() override { return query("is_minimized", minimized); }
  framework::Result<bool> is_visible() override { return query("is_visible", visible); }
  framework::Result<bool> is_decorated() override { return query("is_decorated", decorated); }
  framework::Status set_decorations(bool on) override {
    return run("set_decorations", on ? "set_decorations(true)" : "set_decorations(false)", [&] { decorated = on; });
  }

  framework::Result<framework::Size> inner_size() override { return query("inner_size", size); }
  framework::Status set_inner_size(framework::Size s) override {
    return run("set_inner_size", [&] { size = s; });
  }
  framework::Result<framework::Position> outer_position() override { return query("outer_position", position); }
  framework::Status set_outer_position(framework::Position p) override {
    return run("set_outer_position", [&] { position = p; });
  }
  framework::Result<std::vector<framework::Monitor>> monitors() override { return query("monitors", monitor_list); }

  framework::Status eval(const std::string& script) override {
    return run("eval", "eval(" + script + ")", [&] { scripts.push_back(script); });
  }
  framework::Status navigate(const std::string& url) override {
    return run("navigate", "navigate(" + url + ")", [&] { navigations.push_back(url); });
  }

 private:
  template <class Apply>
  framework::Status run(const std::string& op, Apply apply) {
    return run(op, op, apply);
  }
  template <class Apply>
  framework::Status run(const std::string& op, std::string record, Apply apply) {
    calls.push_back(std::move(record));
    if (auto it = failures.find(op); it != failures.end()) return std::unexpected(it->second);
    apply();
    if (on_change) on_change(op);
    return {};
  }
  template <class T>
  framework::Result<T> query(const std::string& op, const T& value) {
    calls.push_back(op);
    if (auto it = failures.find(op); it != failures.end()) return std::unexpected(it->second);
    return value;
  }

  std::string label_;
};

class FakeTrayIcon final : public framework::TrayIcon {
 public:
  explicit FakeTrayIcon(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }

 private:
  std::string id_;
};

// The tasks posted to the main thread, kept until a test runs them.
class PostedTasks {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  // Runs what was posted so far, on the calling thread; gives how many ran.
  std::size_t run() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(mutex_);
      tasks.swap(tasks_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }

 private:
  std::mutex mutex_;
  std::vector<std::function<void()>> tasks_;
};

// A tray icon asked for: records its settings, or fails with `failure` when a test set one.
inline framework::Result<std::shared_ptr<framework::TrayIcon>> record_tray(std::vector<framework::TraySettings>& trays,
                                                                           const std::optional<std::string>& failure,
                                                                           framework::TraySettings settings) {
  if (failure) return std::unexpected(*failure);
  trays.push_back(std::move(settings));
  return std::make_shared<FakeTrayIcon>("tray-" + std::to_string(trays.size()));
}

class FakeAppHandle final : public framework::AppHandle {
 public:
  void add_window(std::shared_ptr<framework::Window> window) {
    const std::string label = window->label();
    windows_[label] = std::move(window);
  }
  void remove_window(const std::string& label) { windows_.erase(label); }

  framework::ManagedState& state() override { return state_; }
  std::shared_ptr<framework::Window> window(std::string_view label) override {
    window_lookups.emplace_back(label);
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second;
  }
  void request_exit(int status) override {
    exit_requests.push_back(status);
    if (on_exit_request) on_exit_request(status);
  }

  void post_to_main(std::function<void()> task) override { posted_.post(std::move(task)); }
  // Runs what was posted so far, on the calling thread; gives how many ran.
  std::size_t run_posted() { return posted_.run(); }

  framework::Result<std::shared_ptr<framework::TrayIcon>> create_tray(framework::TraySettings settings) override {
    return record_tray(trays, tray_failure, std::move(settings));
  }
  // The settings of each tray icon asked for (trays.back() is the last); create_tray fails with tray_failure.
  std::vector<framework::TraySettings> trays;
  std::optional<std::string> tray_failure;

  std::vector<int> exit_requests;
  // Runs inside request_exit, so a test can see the state at the moment the exit was asked for.
  std::function<void(int status)> on_exit_request;
  std::vector<std::string> window_lookups;

 private:
  framework::ManagedState state_;
  std::map<std::string, std::shared_ptr<framework::Window>> windows_;
  PostedTasks posted_;
};

class FakeWindowSystem final : public framework::WindowSystem {
 public:
  std::optional<std::string> start_failure;   // start() fails with this
  std::optional<std::string> engine_failure;  // start_web_engine() fails with this
  std::optional<std::string> window_failure;  // create_window() fails with this
  std::function<void(FakeWindowSystem&)> while_running;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  framework::WindowHooks hooks;
  std::optional<int> quit_status;
  std::vector<std::string> calls;
  std::string start_failure_prefix;  // what the application asked failures it reports itself to begin with

  void report_start_failures_with(std::string prefix) override { start_failure_prefix = std::move(prefix); }
  framework::Status start(const manifest::Manifest&) override {
    calls.push_back("start");
    if (start_failure) return std::unexpected(*start_failure);
    return {};
  }
  framework::Status start_web_engine(const manifest::Manifest&) override {
    calls.push_back("start_web_engine");
    if (engine_failure) return std::unexpected(*engine_failure);
    return {};
  }
  // Runs what was posted before the loop, the first turn, then the test's script unless the first turn
  // already asked to quit. A loop that nobody asked to end gives -1.
  int exec(std::function<void()> ready) override {
    calls.push_back("exec");
    run_posted();
    ready();
    if (while_running && !quit_status) while_running(*this);
    return quit_status.value_or(-1);
  }
  void post(std::function<void()> task) override { posted_.post(std::move(task)); }
  // Runs what was posted so far, on the calling thread; gives how many ran.
  std::size_t run_posted() { return posted_.run(); }
  void quit(int status) override {
    calls.push_back("quit(" + std::to_string(status) + ")");
    if (!quit_status) quit_status = status;
  }
  framework::Result<std::shared_ptr<framework::Window>> create_window(const manifest::Manifest&, std::string_view label,
                                                                      framework::WindowHooks window_hooks) override {
    calls.push_back("create_window(" + std::string(label) + ")");
    if (window_failure) return std::unexpected(*window_failure);
    hooks = std::move(window_hooks);
    return std::shared_ptr<framework::Window>(window);
  }
  // Runs during the teardown, as the real window system's last turns of its event loop do.
  std::function<void(FakeWindowSystem&)> during_shutdown;
  void shutdown() override {
    calls.push_back("shutdown");
    if (auto script = std::exchange(during_shutdown, nullptr)) script(*this);
  }
  // Records the tray's settings (the setup hook builds one); fails with tray_failure when set.
  framework::Result<std::shared_ptr<framework::TrayIcon>> create_tray(framework::TraySettings settings) override {
    calls.push_back("create_tray");
    return record_tray(trays, tray_failure, std::move(settings));
  }
  std::vector<framework::TraySettings> trays;
  std::optional<std::string> tray_failure;
  std::string framework_version() const override { return "6.4.2"; }

  // Sends an invocation as the page's bridge would and gives its outcome (ok=false, body "<unsettled>"
  // when nothing settled it before the call returned). `args_read` counts the reads of its arguments.
  framework::Outcome invoke(std::string command, framework::Payload args = framework::JsonText{"{}"},
                            std::string sender_url = "ruzudev://localhost/index.html") {
    auto outcome = std::make_shared<std::optional<framework::Outcome>>();
    framework::Invocation invocation;
    invocation.command = std::move(command);
    invocation.window = window;
    invocation.sender_url = std::move(sender_url);
    invocation.webview_label = "main";
    invocation.reply = framework::Reply([outcome](framework::Outcome o) { *outcome = std::move(o); });
    hooks.invoke(std::move(invocation),
                 [this, args = std::move(args)]() -> std::expected<framework::Payload, std::string> {
                   ++args_read;
                   return args;
                 });
    return outcome->value_or(framework::Outcome{false, "<unsettled>"});
  }
  int args_read = 0;

  // A close request from the window system; true when a handler cancelled it.
  bool close_window() {
    bool cancelled = false;
    framework::WindowEvent event;
    event.kind = framework::WindowEvent::Kind::CloseRequested;
    event.cancel_close = [&cancelled] { cancelled = true; };
    hooks.event(*window, event);
    return cancelled;
  }

 private:
  PostedTasks posted_;
};

}  // namespace corvela::test

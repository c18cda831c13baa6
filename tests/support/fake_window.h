#pragma once
// Test doubles of the framework's window and application handle, for every area that drives window
// operations: they keep a window's state, record each operation asked of them in order, and fail the
// operations a test names with the text it gives.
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
// A failing operation changes no state.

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
#include "framework/managed_state.h"
#include "framework/tray.h"
#include "framework/window.h"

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

  void post_to_main(std::function<void()> task) override {
    std::lock_guard lock(posted_mutex_);
    posted_.push_back(std::move(task));
  }
  // Runs what was posted so far, on the calling thread; gives how many ran.
  std::size_t run_posted() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(posted_mutex_);
      tasks.swap(posted_);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }

  // Records the settings (trays.back() is the last icon asked for); fails with tray_failure when set.
  framework::Result<std::shared_ptr<framework::TrayIcon>> create_tray(framework::TraySettings settings) override {
    if (tray_failure) return std::unexpected(*tray_failure);
    trays.push_back(std::move(settings));
    return std::make_shared<FakeTrayIcon>("tray-" + std::to_string(trays.size()));
  }
  std::vector<framework::TraySettings> trays;
  std::optional<std::string> tray_failure;

  std::vector<int> exit_requests;
  // Runs inside request_exit, so a test can see the state at the moment the exit was asked for.
  std::function<void(int status)> on_exit_request;
  std::vector<std::string> window_lookups;

 private:
  framework::ManagedState state_;
  std::map<std::string, std::shared_ptr<framework::Window>> windows_;
  std::mutex posted_mutex_;
  std::vector<std::function<void()>> posted_;
};

}  // namespace corvela::test

#pragma once
// A window system for tests of the framework and of start-up: it records what the application asked of
// it, creates one FakeWindow, and runs a test's script inside its "event loop".
//
//   corvela::test::FakeWindowSystem system;
//   system.while_running = [](corvela::test::FakeWindowSystem& s) {
//     auto outcome = s.invoke("get_ruzudev_hardware_info");   // as a page would, on the loop
//     s.close_window();                                        // a close request from the window system
//   };
//   auto status = builder.run(manifest, system);              // exec() ends with the status of quit()

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/invocation.h"
#include "framework/reply.h"
#include "framework/window_system.h"
#include "support/fake_window.h"

namespace corvela::test {

class FakeWindowSystem final : public framework::WindowSystem {
 public:
  std::optional<std::string> start_failure;   // start() fails with this
  std::optional<std::string> window_failure;  // create_window() fails with this
  std::function<void(FakeWindowSystem&)> while_running;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  framework::WindowHooks hooks;
  std::optional<int> quit_status;
  std::vector<std::string> calls;

  framework::Status start(const manifest::Manifest&) override {
    calls.push_back("start");
    if (start_failure) return std::unexpected(*start_failure);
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
  void post(std::function<void()> task) override {
    std::lock_guard lock(posted_mutex);
    posted.push_back(std::move(task));
  }
  // Runs what was posted so far, on the calling thread; gives how many ran.
  std::size_t run_posted() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(posted_mutex);
      tasks.swap(posted);
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }
  std::mutex posted_mutex;
  std::vector<std::function<void()>> posted;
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
    if (tray_failure) return std::unexpected(*tray_failure);
    trays.push_back(std::move(settings));
    return std::make_shared<FakeTrayIcon>("tray-" + std::to_string(trays.size()));
  }
  std::vector<framework::TraySettings> trays;
  std::optional<std::string> tray_failure;
  std::string framework_version() const override { return "6.4.2"; }

  // Sends an invocation as the page's bridge would and gives its outcome (ok=false, body "<unsettled>"
  // when nothing settled it before the call returned).
  framework::Outcome invoke(std::string command, framework::Payload payload = nlohmann::json::object(),
                            std::string sender_url = "ruzudev://localhost/index.html") {
    auto outcome = std::make_shared<std::optional<framework::Outcome>>();
    framework::Invocation invocation;
    invocation.command = std::move(command);
    invocation.payload = std::move(payload);
    invocation.window = window;
    invocation.sender_url = std::move(sender_url);
    invocation.webview_label = "main";
    invocation.reply = framework::Reply([outcome](framework::Outcome o) { *outcome = std::move(o); });
    hooks.invoke(std::move(invocation));
    return outcome->value_or(framework::Outcome{false, "<unsettled>"});
  }

  // A close request from the window system; true when a handler cancelled it.
  bool close_window() {
    bool cancelled = false;
    framework::WindowEvent event;
    event.kind = framework::WindowEvent::Kind::CloseRequested;
    event.cancel_close = [&cancelled] { cancelled = true; };
    hooks.event(*window, event);
    return cancelled;
  }
};

}  // namespace corvela::test

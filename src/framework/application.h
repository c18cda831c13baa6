#pragma once
// The running application: the handle that handlers and commands get, the invocation path (gate,
// framework commands, services, command handler) and the window-event path.

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "framework/app_handle.h"
#include "framework/builder.h"
#include "framework/invocation.h"
#include "framework/messages.h"
#include "framework/window_system.h"

namespace corvela::framework {

// Who the application is, as the framework's own commands tell it.
struct AppInfo {
  std::string name;
  std::string version;
  std::string identifier;
  std::string framework_version;
};

// The prefix of the framework's own command names; host commands never contain a colon. The framework
// answers these itself (services may add their own "ruzudev:<service>|<command>" names):
//   "ruzudev:app|name"               the product name, "Corvela Up+"
//   "ruzudev:app|version"            the version, "2.0.0"
//   "ruzudev:app|identifier"         the application identifier
//   "ruzudev:app|framework_version"  the version of Qt that the window system runs on
inline constexpr std::string_view kFrameworkCommandPrefix = "ruzudev:";

class Application final : public AppHandle {
 public:
  Application(Registrations registrations, AppInfo info, WindowSystem& system);

  ManagedState& state() override;
  std::shared_ptr<Window> window(std::string_view label) override;
  // Before the loop runs the request is kept and ends the start; while it runs the loop ends after the
  // current event; after it ended, the windows are released and the process ends at once.
  void request_exit(int status) override;
  void post_to_main(std::function<void()> task) override;
  // The window system keeps the icon alive itself; the application holds nothing of it.
  Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings) override {
    return system_.create_tray(std::move(settings));
  }

  // Sets the services up in order; the first failure is returned. Stops early when a service asked to exit.
  Status setup_services();
  std::optional<int> exit_requested() const { return exit_status_; }

  // The loop's first turn: window `main`, the services' window hook, then the setup hook. A failure is
  // written to standard error and ends the loop with status 101.
  void on_ready(const manifest::Manifest& manifest);
  // After the loop: the services' exit work, in order.
  void run_exit_work();
  // Marks the teardown of the window system as begun; exit requests from then on change nothing.
  void begin_shutdown() { shutdown_started_ = true; }

  // One page invocation, on the main thread: the gate first, then its arguments are read and admitted
  // (a refused call's arguments are never read), then the framework's commands, the services' and the
  // command handler.
  void invoke(Invocation invocation, const ReadArgs& read_args);
  // One window event, on the main thread.
  void window_event(Window& window, WindowEvent& event);

  void set_loop_running(bool running) { loop_running_ = running; }
  const AppInfo& info() const { return info_; }

 private:
  bool framework_command(Invocation& invocation);

  Registrations registrations_;
  AppInfo info_;
  WindowSystem& system_;
  std::map<std::string, std::shared_ptr<Window>, std::less<>> windows_;
  std::optional<int> exit_status_;
  bool loop_running_ = false;
  bool loop_ended_ = false;
  bool shutdown_started_ = false;  // the window system is being torn down; the process is on its way out
  bool start_failed_ = false;
  // Cleared when the loop ends, so that a task still queued then is dropped.
  std::shared_ptr<std::atomic<bool>> accepting_posts_ = std::make_shared<std::atomic<bool>>(true);
  friend class Builder;
};

}  // namespace corvela::framework

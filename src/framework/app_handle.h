#pragma once
// The running application as handlers and commands see it.

#include <functional>
#include <memory>
#include <string_view>

#include "framework/managed_state.h"
#include "framework/tray.h"
#include "framework/window.h"

namespace corvela::framework {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual ManagedState& state() = 0;
  // The window with this label, or null when there is none.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Asks the event loop to end with this status; the services' exit work runs first.
  virtual void request_exit(int status) = 0;
  // Runs task on the main thread, inside the event loop, after the current event; callable from any
  // thread. Tasks posted before the loop runs wait for its first turn; tasks posted after it ended are
  // dropped (never run). A handle without an event loop (a test stub) drops every task.
  virtual void post_to_main(std::function<void()> task) { (void)task; }
  // Builds a tray icon from the settings and shows it; the framework keeps it for the life of the process.
  // Main thread only. A handle without a tray (a test stub) answers a failure.
  virtual Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings) {
    (void)settings;
    return std::unexpected(std::string("this application has no tray"));
  }
};

}  // namespace corvela::framework

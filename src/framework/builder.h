#pragma once
// The application builder: what the host registers before the framework starts, then one call that
// builds the application and runs its event loop.

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_handle.h"
#include "framework/invocation.h"
#include "framework/managed_state.h"
#include "framework/service.h"
#include "framework/window.h"
#include "framework/window_system.h"

namespace corvela::framework {

// Runs once on the loop's first turn, after window `main` exists. An error stops the start (status 101).
using SetupHook = std::function<Status(AppHandle& app)>;
// Sees every window event; a close request is cancelled with event.cancel_close().
using WindowEventHandler = std::function<void(Window& window, WindowEvent& event, AppHandle& app)>;
// Takes an invocation that is not a framework command; false when it does not know the name.
using CommandHandler = std::function<bool(Invocation& invocation)>;
// Runs before any handler sees an invocation: nothing lets it through, a text refuses it with that text.
using AccessGate = std::function<std::optional<std::string>(const Invocation& invocation)>;

// Everything the builder collects, in registration order.
struct Registrations {
  std::shared_ptr<ManagedState> state = std::make_shared<ManagedState>();
  std::vector<Service> services;
  SetupHook setup;
  std::vector<WindowEventHandler> window_event_handlers;
  CommandHandler command_handler;
  AccessGate access_gate;
  // What the window system writes before the description of a failure it must report itself while the
  // start is under way (the program's own text; empty: the description alone).
  std::string start_failure_prefix;
};

class Builder {
 public:
  // Keeps value in managed state under its type; a type already held keeps its first value.
  template <class T>
  Builder& manage(std::shared_ptr<T> value) {
    registrations_.state->manage<T>(std::move(value));
    return *this;
  }
  Builder& service(Service service);
  Builder& setup(SetupHook hook);
  Builder& on_window_event(WindowEventHandler handler);
  Builder& command_handler(CommandHandler handler);
  Builder& access_gate(AccessGate gate);
  Builder& start_failure_prefix(std::string prefix);

  // Builds the application on `system` (starts the display and engine, sets the services up in order)
  // and runs its event loop. Fails with the error's description only before the loop starts; once it
  // runs, gives the status of the exit request that ended it (101 after a failed window creation or
  // setup hook, which are reported on standard error).
  std::expected<int, std::string> run(const manifest::Manifest& manifest, WindowSystem& system);

 private:
  Registrations registrations_;
};

}  // namespace corvela::framework

#pragma once
// A service: a piece of the application that the framework sets up before the event loop starts and
// tells about windows and the exit. Every hook is optional.

#include <functional>
#include <string>

#include "framework/app_handle.h"
#include "framework/invocation.h"
#include "framework/window.h"

namespace corvela::framework {

struct Service {
  std::string name;
  // Runs while the application is built, in the order the services were added; a failure stops the start.
  // A service that ends the start on purpose (a second instance) calls app.request_exit(status) here.
  std::function<Status(AppHandle& app)> setup;
  // A window was created (before it is shown to the setup hook).
  std::function<void(AppHandle& app, Window& window)> window_created;
  // Every window event, before the application's window-event handlers see it.
  std::function<void(AppHandle& app, Window& window, WindowEvent& event)> window_event;
  // The service's page API: a script run in every page of window `main` after the host bridge (which
  // defines window.ruzudev.core.invoke), in the order the services were added. Empty: none.
  std::string page_script;
  // A framework command ("ruzudev:" names) offered to the service; true when the service took it.
  std::function<bool(Invocation& invocation)> command;
  // The event loop ended on an exit request; runs in the order the services were added.
  std::function<void(AppHandle& app)> exit;
};

}  // namespace corvela::framework

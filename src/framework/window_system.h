#pragma once
// What the application runs on: the display, the event loop, windows with a web view. The Qt half
// (framework/qt) is the real one; tests drive the application with a fake.

#include <expected>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/invocation.h"
#include "framework/tray.h"
#include "framework/window.h"

namespace corvela::manifest {
struct Manifest;
}

namespace corvela::framework {

// A page invocation's arguments as its transport carries them, read only when the access gate has let the
// call through: the arguments, or the rejection text of arguments the transport cannot read.
using ReadArgs = std::function<std::expected<Payload, std::string>()>;

// How a window reports to the application; every call comes on the main thread.
struct WindowHooks {
  // A page invocation that passed the invoke-key check, with its reply wired and its sender filled in; its
  // arguments come through `read_args`.
  std::function<void(Invocation invocation, ReadArgs read_args)> invoke;
  std::function<void(Window& window, WindowEvent& event)> event;
  // The window's web view could not show its first page: the engine failed to start for it.
  std::function<void(std::string error)> failed;
  // The services' page API scripts, run in this order after the host bridge in every page of the window.
  std::vector<std::string> page_scripts;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Before start(): the text put before a failure that the window system reports on standard error itself,
  // because it cannot return it (a fatal toolkit error, an engine that dies while starting).
  virtual void report_start_failures_with(std::string prefix) { (void)prefix; }

  // Opens the display and the event loop, nothing of the web engine yet. Fails with a description when
  // one of them cannot be had; nothing is shown then.
  virtual Status start(const manifest::Manifest& manifest) = 0;
  // Starts the web engine the windows need, once the services are set up: a start that a service ends
  // there (a second start hands over and leaves) never pays for it. Fails with a description.
  virtual Status start_web_engine(const manifest::Manifest& manifest) = 0;
  // Runs the event loop on the calling (main) thread until quit(); `ready` runs on its first turn.
  // Gives the status passed to quit().
  virtual int exec(std::function<void()> ready) = 0;
  // Ends the event loop after the current event with this status.
  virtual void quit(int status) = 0;
  // Runs task on the main thread after the current event; callable from any thread, also before exec()
  // (the task then runs on the loop's first turn).
  virtual void post(std::function<void()> task) = 0;
  // Creates the window with this label from the manifest and loads its first page.
  virtual Result<std::shared_ptr<Window>> create_window(const manifest::Manifest& manifest, std::string_view label,
                                                        WindowHooks hooks) = 0;
  // Creates a tray icon on the running display (main thread, loop running).
  virtual Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings) {
    (void)settings;
    return std::unexpected(std::string("this window system has no tray"));
  }
  // Releases the windows, web views and engine once the loop has ended.
  virtual void shutdown() = 0;
  // The version of the toolkit behind the windows, as "ruzudev:app|framework_version" answers it.
  virtual std::string framework_version() const = 0;
};

}  // namespace corvela::framework

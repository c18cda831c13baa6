/*
 * Collects the host's hooks and then drives the whole run: window system, services, web engine,
 * event loop, teardown. A failed system.start returns without a shutdown, while every later way
 * out of run calls system.shutdown first. The application is a local of run, so it is destroyed
 * after that shutdown.
 */
#include "framework/builder.h"

#include <utility>

#include "framework/application.h"
#include "manifest/manifest.h"

namespace corvela::framework {

Builder& Builder::service(Service service) {
  registrations_.services.push_back(std::move(service));
  return *this;
}
// A second call replaces the hook, as with the command handler, gate and prefix; services and
// window event handlers add up instead.
Builder& Builder::setup(SetupHook hook) {
  registrations_.setup = std::move(hook);
  return *this;
}
Builder& Builder::on_window_event(WindowEventHandler handler) {
  registrations_.window_event_handlers.push_back(std::move(handler));
  return *this;
}
Builder& Builder::command_handler(CommandHandler handler) {
  registrations_.command_handler = std::move(handler);
  return *this;
}
Builder& Builder::access_gate(AccessGate gate) {
  registrations_.access_gate = std::move(gate);
  return *this;
}

Builder& Builder::start_failure_prefix(std::string prefix) {
  registrations_.start_failure_prefix = std::move(prefix);
  return *this;
}

std::expected<int, std::string> Builder::run(const manifest::Manifest& manifest, WindowSystem& system) {
  system.report_start_failures_with(registrations_.start_failure_prefix);
  if (Status started = system.start(manifest); !started) return std::unexpected(started.error());

  AppInfo info{manifest.identity.product_name, manifest.identity.version_text, manifest.identity.identifier,
               system.framework_version()};
  // The registrations are moved out here, so a builder serves one run.
  Application app(std::move(registrations_), std::move(info), system);
  if (Status status = app.setup_services(); !status) {
    system.shutdown();
    return std::unexpected(status.error());
  }
  if (std::optional<int> status = app.exit_requested()) {
    // A service ended the start on purpose (a second instance hands over and leaves).
    system.shutdown();
    return *status;
  }
  // Comes after the services, so one that asks to exit leaves before the engine is started.
  if (Status engine = system.start_web_engine(manifest); !engine) {
    system.shutdown();
    return std::unexpected(engine.error());
  }

  app.set_loop_running(true);
  const int status = system.exec([&app, &manifest] { app.on_ready(manifest); });
  app.run_exit_work();
  app.begin_shutdown();
  system.shutdown();
  return status;
}

}  // namespace corvela::framework

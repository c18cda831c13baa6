#include "app/run.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/access_gate.h"
#include "bridge/dispatcher.h"
#include "platform/stack_thread.h"
#include "services/services.h"
#include "shell/app_quit_flag.h"
#include "shell/close_to_tray.h"
#include "shell/tray.h"

namespace corvela::app {

namespace {

void write_line(std::string_view head, std::string_view tail = "") {
  std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(head.size()), head.data(), static_cast<int>(tail.size()),
               tail.data());
  std::fflush(stderr);
}

}  // namespace

void register_application(framework::Builder& builder) {
  builder.manage(std::make_shared<shell::AppQuitFlag>());
  builder.service(services::single_instance_service(shell::on_second_instance));
  builder.service(services::autostart_service({"--autostart"}));
  // ".window-state.json", every part of the state saved and restored, no window left out.
  builder.service(services::window_state_service(services::WindowStateSettings{}));
  builder.setup(shell::setup_tray);
  builder.on_window_event([](framework::Window& window, framework::WindowEvent& event, framework::AppHandle& app) {
    shell::handle_window_event(window, event, app);
  });
  builder.command_handler([](framework::Invocation& invocation) { return bridge::dispatch_command(invocation); });
}

int run(const StartUp& start_up) {
  framework::Builder builder;
  register_application(builder);

  std::optional<std::expected<manifest::Manifest, std::string>> built;
  auto body = [&] {
    try {
      built = start_up.build_manifest ? start_up.build_manifest() : manifest::build_manifest();
    } catch (const std::exception& e) {
      built = std::unexpected(std::string(e.what()));
    } catch (...) {
      built = std::unexpected(std::string("unknown failure"));
    }
  };
  auto thread = start_up.run_thread
                    ? start_up.run_thread(kManifestThreadName, kManifestThreadStack, body)
                    : platform::run_on_thread_with_stack(kManifestThreadName, kManifestThreadStack, body);
  if (!thread) {
    write_line(kThreadFailedMessage);
    return kExitStartFailed;
  }
  if (!built || !*built) {
    write_line(kManifestFailedMessage, built ? built->error() : std::string("the build did not finish"));
    return kExitStartFailed;
  }

  std::expected<int, std::string> ran;
  try {
    builder.access_gate(make_access_gate((*built)->access));
    builder.start_failure_prefix(std::string(kStartFailedMessage));
    ran = start_up.framework(builder, **built);
  } catch (const std::exception& e) {
    ran = std::unexpected(std::string(e.what()));
  }
  if (!ran) {
    write_line(kStartFailedMessage, ran.error());
    return kExitStartFailed;
  }
  return *ran;
}

}  // namespace corvela::app

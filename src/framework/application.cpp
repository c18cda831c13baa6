#include "framework/application.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "framework/messages.h"
#include "framework/page_call.h"
#include "json/decode.h"

namespace corvela::framework {

namespace {

// The framework's own application-information commands, answered from AppInfo.
struct FrameworkCommand {
  std::string_view name;
  const std::string AppInfo::* field;
};

constexpr FrameworkCommand kFrameworkCommands[] = {
    {"ruzudev:app|name", &AppInfo::name},
    {"ruzudev:app|version", &AppInfo::version},
    {"ruzudev:app|identifier", &AppInfo::identifier},
    {"ruzudev:app|framework_version", &AppInfo::framework_version},
};

void report_setup_failure(std::string_view error) {
  std::fprintf(stderr, "failed to set up the application: %.*s\n", static_cast<int>(error.size()), error.data());
  std::fflush(stderr);
}

}  // namespace

Application::Application(Registrations registrations, AppInfo info, WindowSystem& system)
    : registrations_(std::move(registrations)), info_(std::move(info)), system_(system) {}

ManagedState& Application::state() { return *registrations_.state; }

std::shared_ptr<Window> Application::window(std::string_view label) {
  auto it = windows_.find(label);
  if (it == windows_.end()) return nullptr;
  return it->second;
}

void Application::request_exit(int status) {
  if (loop_running_) {
    system_.quit(status);
    return;
  }
  if (loop_ended_) {
    // The teardown already under way ends the process; starting a second one from inside it would free what
    // the first is still using.
    if (shutdown_started_) return;
    // Nothing can take the request any more: release what is held and end here.
    windows_.clear();
    system_.shutdown();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  if (!exit_status_) exit_status_ = status;
}

void Application::post_to_main(std::function<void()> task) {
  if (!accepting_posts_->load()) return;
  system_.post([accepting = accepting_posts_, task = std::move(task)] {
    if (accepting->load()) task();
  });
}

Status Application::setup_services() {
  for (Service& service : registrations_.services) {
    if (service.setup) {
      if (Status status = service.setup(*this); !status) return status;
    }
    if (exit_status_) break;
  }
  return {};
}

void Application::on_ready(const manifest::Manifest& manifest) {
  WindowHooks hooks;
  hooks.invoke = [this](Invocation invocation, ReadArgs read_args) { invoke(std::move(invocation), read_args); };
  hooks.event = [this](Window& w, WindowEvent& e) { window_event(w, e); };
  hooks.failed = [this](std::string error) {
    // As a window that could not be created: reported once, and the loop ends with 101.
    if (start_failed_) return;
    start_failed_ = true;
    report_setup_failure(error);
    system_.quit(101);
  };
  for (const Service& service : registrations_.services) {
    if (!service.page_script.empty()) hooks.page_scripts.push_back(service.page_script);
  }
  auto created = system_.create_window(manifest, "main", std::move(hooks));
  if (!created) {
    start_failed_ = true;
    report_setup_failure(created.error());
    system_.quit(101);
    return;
  }
  std::shared_ptr<Window> main_window = std::move(*created);
  windows_.emplace(main_window->label(), main_window);
  for (Service& service : registrations_.services) {
    if (service.window_created) service.window_created(*this, *main_window);
  }
  if (registrations_.setup) {
    Status status = registrations_.setup(*this);
    if (!status) {
      start_failed_ = true;
      report_setup_failure(status.error());
      system_.quit(101);
    }
  }
}

void Application::run_exit_work() {
  accepting_posts_->store(false);
  loop_running_ = false;
  loop_ended_ = true;
  for (Service& service : registrations_.services) {
    if (service.exit) service.exit(*this);
  }
}

bool Application::framework_command(Invocation& invocation) {
  for (const FrameworkCommand& command : kFrameworkCommands) {
    if (command.name == invocation.command) {
      invocation.reply.resolve_json(json::quote(info_.*command.field));
      return true;
    }
  }
  for (Service& service : registrations_.services) {
    if (service.command && service.command(invocation)) return true;
  }
  return false;
}

void Application::invoke(Invocation invocation, const ReadArgs& read_args) {
  invocation.app = this;
  // Kept aside: a handler that does not know the name may have moved from the invocation.
  const Reply reply = invocation.reply;
  const std::string command = invocation.command;
  try {
    if (loop_ended_) {
      // Calls still queued when the loop ended find the services' exit work done; nothing may run now.
      reply.reject(messages::exiting(command));
      return;
    }
    if (registrations_.access_gate) {
      if (std::optional<std::string> refusal = registrations_.access_gate(invocation)) {
        reply.reject(std::move(*refusal));
        return;
      }
    }
    if (read_args) {
      auto payload = read_args();
      if (!payload) return reply.reject(std::move(payload.error()));
      if (auto refused = admit_payload(command, *payload)) return reply.reject(std::move(*refused));
      invocation.payload = std::move(*payload);
    }
    if (command.starts_with(kFrameworkCommandPrefix)) {
      if (!framework_command(invocation)) reply.reject(command_not_found(command));
      return;
    }
    if (registrations_.command_handler && registrations_.command_handler(invocation)) return;
    reply.reject(command_not_found(command));
  } catch (const std::exception& e) {
    // A handler must not take the event loop down; the page learns what went wrong.
    reply.reject(messages::command_failed(command, e.what()));
  } catch (...) {
    reply.reject(messages::command_failed(command, ""));
  }
}

void Application::window_event(Window& window, WindowEvent& event) {
  for (Service& service : registrations_.services) {
    if (service.window_event) service.window_event(*this, window, event);
  }
  for (WindowEventHandler& handler : registrations_.window_event_handlers) {
    if (handler) handler(window, event, *this);
  }
}

}  // namespace corvela::framework

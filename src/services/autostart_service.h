#pragma once
// The start-with-session service: registers and unregisters the program in the session's start list (the
// Run key of the machine, or of the user when the machine's may not be written) and answers whether it is
// registered. Its object goes into managed state as services::Autostart.

#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "framework/service.h"
#include "platform/autostart.h"
#include "services/autostart.h"

namespace corvela::services {

// What one registration is made of: the value's name, the executable and its launch arguments.
struct AutostartEntry {
  std::string value_name;
  std::string app_path;
  std::vector<std::string> arguments;
};

// The Run value's command line: the path in double quotes, then each argument after a space, quoted (with
// the Windows rule for backslashes) when it is empty or holds a blank or a double quote.
std::expected<std::string, std::string> build_run_command_line(std::string_view app_path,
                                                               const std::vector<std::string>& arguments);

std::expected<void, std::string> enable_autostart(platform::StartupRegistry& registry, const AutostartEntry& entry);
std::expected<void, std::string> disable_autostart(platform::StartupRegistry& registry, const AutostartEntry& entry);
std::expected<bool, std::string> autostart_registered(platform::StartupRegistry& registry, const AutostartEntry& entry);

// The three operations over one registry and entry.
Autostart make_autostart(platform::StartupRegistry& registry, AutostartEntry entry);

// The service, with its framework commands "ruzudev:autostart|enable", "|disable" and "|is_enabled".
// At set-up it reads the executable's path (a failure stops the start) and puts its Autostart into managed
// state. `registry` defaults to the machine's.
framework::Service autostart_service(std::vector<std::string> launch_arguments);
framework::Service autostart_service(std::vector<std::string> launch_arguments, std::string value_name,
                                     platform::StartupRegistry& registry);

}  // namespace corvela::services

#include "services/autostart_service.h"

#include <array>
#include <memory>

#include "manifest/manifest.h"
#include "platform/command_line.h"
#include "services/messages.h"
#include "services/page_scripts.h"

namespace corvela::services {

namespace {

using platform::RegistryHive;
using platform::RegistryKey;
using platform::StartupKey;
using platform::StartupRegistry;

constexpr std::string_view kEnableCommand = "ruzudev:autostart|enable";
constexpr std::string_view kDisableCommand = "ruzudev:autostart|disable";
constexpr std::string_view kIsEnabledCommand = "ruzudev:autostart|is_enabled";

// Explorer's mark of an entry the user has not switched off.
constexpr std::array<std::uint8_t, 12> kApprovedEnabled = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Closes a key when the step that opened it is over.
class OpenKey {
 public:
  OpenKey(StartupRegistry& registry, RegistryKey key) : registry_(registry), key_(key) {}
  ~OpenKey() { registry_.close_key(key_); }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
  const RegistryKey& key() const { return key_; }

 private:
  StartupRegistry& registry_;
  RegistryKey key_;
};

platform::RegistryResult<void> enable_in(StartupRegistry& registry, RegistryHive hive, const std::string& name,
                                         const std::string& command_line) {
  auto run = registry.create_key(hive, StartupKey::Run, platform::kKeyRead | platform::kKeyWrite);
  if (!run) return std::unexpected(run.error());
  {
    OpenKey run_key(registry, *run);
    if (auto written = registry.set_value(run_key.key(), name, {platform::kRegSz, command_line, {}}); !written) {
      return written;
    }
  }
  auto approved = registry.open_key(hive, StartupKey::StartupApproved, platform::kKeyWrite);
  if (!approved) {
    if (platform::is_not_found(approved.error())) return {};
    return std::unexpected(approved.error());
  }
  OpenKey approved_key(registry, *approved);
  return registry.set_value(approved_key.key(), name,
                            {platform::kRegBinary, {}, {kApprovedEnabled.begin(), kApprovedEnabled.end()}});
}

platform::RegistryResult<void> disable_in(StartupRegistry& registry, RegistryHive hive, const std::string& name) {
  auto run = registry.open_key(hive, StartupKey::Run, platform::kKeyWrite);
  if (!run) {
    if (platform::is_not_found(run.error())) return {};
    return std::unexpected(run.error());
  }
  OpenKey run_key(registry, *run);
  auto deleted = registry.delete_value(run_key.key(), name);
  if (!deleted && platform::is_not_found(deleted.error())) return {};
  return deleted;
}

// Whether the Run value is in the hive: absent when the key cannot be opened or has no such value.
platform::RegistryResult<bool> run_value_in(StartupRegistry& registry, RegistryHive hive, const std::string& name) {
  auto run = registry.open_key(hive, StartupKey::Run, platform::kKeyRead);
  if (!run) return false;
  OpenKey run_key(registry, *run);
  auto value = registry.query_value(run_key.key(), name);
  if (!value) {
    if (platform::is_not_found(value.error())) return false;
    return std::unexpected(value.error());
  }
  if (value->type != platform::kRegSz && value->type != platform::kRegExpandSz) {
    return std::unexpected(platform::RegistryError{
        platform::kRegistryInvalidData,
        std::string(messages::kRunValueNotTextBefore) + name + std::string(messages::kRunValueNotTextMiddle) +
            std::to_string(value->type) + std::string(messages::kRunValueNotTextAfter)});
  }
  return true;
}

// Whether the hive lets the entry start: no approval key or value, a value shorter than 8 bytes, or one
// whose last 8 bytes (the time it was switched off) are all zero.
platform::RegistryResult<bool> approved_in(StartupRegistry& registry, RegistryHive hive, const std::string& name) {
  auto approved = registry.open_key(hive, StartupKey::StartupApproved, platform::kKeyRead);
  if (!approved) {
    if (platform::is_not_found(approved.error())) return true;
    return std::unexpected(approved.error());
  }
  OpenKey approved_key(registry, *approved);
  auto value = registry.query_value(approved_key.key(), name);
  if (!value) {
    if (platform::is_not_found(value.error())) return true;
    return std::unexpected(value.error());
  }
  const std::vector<std::uint8_t>& bytes = value->bytes;
  if (bytes.size() < 8) return true;
  for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

std::expected<void, std::string> as_outcome(const platform::RegistryResult<void>& result) {
  if (!result) return std::unexpected(result.error().message);
  return {};
}

bool answer_command(const std::shared_ptr<Autostart>& autostart, framework::Invocation& invocation) {
  const std::string_view name = invocation.command;
  if (name != kEnableCommand && name != kDisableCommand && name != kIsEnabledCommand) return false;
  const framework::Reply& reply = invocation.reply;
  if (!autostart->is_enabled) {
    reply.reject(std::string(messages::kAutostartNotReady));
    return true;
  }
  if (name == kIsEnabledCommand) {
    auto enabled = autostart->is_enabled();
    if (enabled) {
      reply.resolve_json(*enabled ? "true" : "false");
    } else {
      reply.reject(enabled.error());
    }
    return true;
  }
  auto outcome = name == kEnableCommand ? autostart->enable() : autostart->disable();
  if (outcome) {
    reply.resolve_json("null");
  } else {
    reply.reject(outcome.error());
  }
  return true;
}

}  // namespace

std::expected<std::string, std::string> build_run_command_line(std::string_view app_path,
                                                               const std::vector<std::string>& arguments) {
  std::string_view path = app_path;
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = path.substr(1, path.size() - 2);
  if (path.empty() || path.find('"') != std::string_view::npos || path.find('\0') != std::string_view::npos) {
    return std::unexpected(std::string(messages::kBadAppPath));
  }
  for (const std::string& arg : arguments) {
    if (arg.find('\0') != std::string::npos) {
      return std::unexpected(std::string(messages::kNulInArguments));
    }
  }
  std::string line = "\"";
  line.append(path).append("\"");
  for (const std::string& arg : arguments) line.append(" ").append(platform::quote_windows_argument(arg));
  return line;
}

std::expected<void, std::string> enable_autostart(StartupRegistry& registry, const AutostartEntry& entry) {
  auto command_line = build_run_command_line(entry.app_path, entry.arguments);
  if (!command_line) return std::unexpected(command_line.error());
  auto machine = enable_in(registry, RegistryHive::LocalMachine, entry.value_name, *command_line);
  // Without the rights for the machine's list, the user's own list serves.
  if (!machine && platform::is_access_denied(machine.error())) {
    return as_outcome(enable_in(registry, RegistryHive::CurrentUser, entry.value_name, *command_line));
  }
  return as_outcome(machine);
}

std::expected<void, std::string> disable_autostart(StartupRegistry& registry, const AutostartEntry& entry) {
  auto machine = disable_in(registry, RegistryHive::LocalMachine, entry.value_name);
  if (!machine && !platform::is_access_denied(machine.error())) return as_outcome(machine);
  return as_outcome(disable_in(registry, RegistryHive::CurrentUser, entry.value_name));
}

std::expected<bool, std::string> autostart_registered(StartupRegistry& registry, const AutostartEntry& entry) {
  bool present = false;
  for (const RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
    auto found = run_value_in(registry, hive, entry.value_name);
    if (!found) return std::unexpected(found.error().message);
    if (*found) {
      present = true;
      break;
    }
  }
  if (!present) return false;
  // Switched off in either hive's start-up settings means it will not start.
  for (const RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
    auto approved = approved_in(registry, hive, entry.value_name);
    if (!approved) return std::unexpected(approved.error().message);
    if (!*approved) return false;
  }
  return true;
}

Autostart make_autostart(StartupRegistry& registry, AutostartEntry entry) {
  auto shared = std::make_shared<const AutostartEntry>(std::move(entry));
  StartupRegistry* r = &registry;
  return Autostart{
      [r, shared] { return autostart_registered(*r, *shared); },
      [r, shared] { return enable_autostart(*r, *shared); },
      [r, shared] { return disable_autostart(*r, *shared); },
  };
}

framework::Service autostart_service(std::vector<std::string> launch_arguments) {
  return autostart_service(std::move(launch_arguments), std::string(manifest::kProductName),
                           platform::system_startup_registry());
}

framework::Service autostart_service(std::vector<std::string> launch_arguments, std::string value_name,
                                     StartupRegistry& registry) {
  // Filled at set-up; the commands and managed state share it.
  auto autostart = std::make_shared<Autostart>();
  framework::Service service;
  service.name = "start-with-session";
  service.setup = [autostart, arguments = std::move(launch_arguments), value_name = std::move(value_name),
                   &registry](framework::AppHandle& app) -> framework::Status {
    auto path = platform::current_executable_path();
    if (!path) return std::unexpected(path.error());
    *autostart = make_autostart(registry, AutostartEntry{value_name, std::move(*path), arguments});
    app.state().manage<Autostart>(autostart);
    return {};
  };
  service.page_script = std::string(kAutostartPageApiScript);
  service.command = [autostart](framework::Invocation& invocation) { return answer_command(autostart, invocation); };
  return service;
}

}  // namespace corvela::services

#pragma once
// The Desktop Entry text of an autostart entry: the keys the start-with-session registry reads and writes,
// and the Exec value a Windows command line becomes. Text only; the files are autostart_linux.cpp's.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/autostart.h"

namespace corvela::platform {

struct DesktopEntry {
  std::optional<std::string> exec;
  std::optional<bool> hidden;
  std::optional<bool> autostart_enabled;
};

// The Exec value of a Windows command line: each argument quoted by the Desktop Entry rules, so that no
// character of a path can add or split arguments; control characters are refused.
RegistryResult<std::string> exec_from_command_line(std::string_view line);

// The arguments of an Exec value; nothing when its quoting is broken or it holds no argument.
std::optional<std::vector<std::string>> split_exec(std::string_view value);

// The [Desktop Entry] group's Exec, Hidden and X-GNOME-Autostart-enabled; other groups and keys are skipped.
DesktopEntry parse_desktop_entry(std::string_view contents);

// An application entry named `name` with the entry's keys.
std::string format_desktop_entry(std::string_view name, const DesktopEntry& entry);

}  // namespace corvela::platform

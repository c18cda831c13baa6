#pragma once
// The host's twelve commands: their names, the JSON argument each takes, and where it runs.

#include <array>
#include <cstdint>
#include <string_view>

namespace corvela::bridge {

enum class CommandId : std::uint8_t {
  PrintEscposSilent,
  OpenCashDrawer,
  ReadScaleWeight,
  ListSerialPorts,
  ListSystemPrinters,
  GetAutostartEnabled,
  SetAutostartEnabled,
  ToggleFullscreen,
  HideToTray,
  ExitRuzudevApp,
  GetRuzudevHardwareInfo,
  CheckServerHealth,
};

// The JSON argument a command takes from the payload (the calling window and the application handle come
// from the invocation itself, never from the payload).
enum class Argument : std::uint8_t { None, PrintRequest, CashDrawerRequest, ScaleRequest, Boolean, String };

struct CommandSpec {
  std::string_view name;
  CommandId id;
  std::string_view key;  // the argument's key in the payload; empty when the command takes none
  Argument argument;
  bool asynchronous;  // runs on the task runtime instead of the main thread
};

inline constexpr std::array<CommandSpec, 12> kHostCommands{{
    {"print_escpos_silent", CommandId::PrintEscposSilent, "req", Argument::PrintRequest, false},
    {"open_cash_drawer", CommandId::OpenCashDrawer, "req", Argument::CashDrawerRequest, false},
    {"read_scale_weight", CommandId::ReadScaleWeight, "req", Argument::ScaleRequest, false},
    {"list_serial_ports", CommandId::ListSerialPorts, "", Argument::None, false},
    {"list_system_printers", CommandId::ListSystemPrinters, "", Argument::None, false},
    {"get_autostart_enabled", CommandId::GetAutostartEnabled, "", Argument::None, false},
    {"set_autostart_enabled", CommandId::SetAutostartEnabled, "enabled", Argument::Boolean, false},
    {"toggle_fullscreen", CommandId::ToggleFullscreen, "", Argument::None, false},
    {"hide_to_tray", CommandId::HideToTray, "", Argument::None, false},
    {"exit_ruzudev_app", CommandId::ExitRuzudevApp, "", Argument::None, false},
    {"get_ruzudev_hardware_info", CommandId::GetRuzudevHardwareInfo, "", Argument::None, false},
    {"check_server_health", CommandId::CheckServerHealth, "url", Argument::String, true},
}};

// Exact, case-sensitive match of the whole name; selects by length first, so most other names are turned
// away without comparing a byte.
const CommandSpec* find_host_command(std::string_view name);

// Whether the name is one of the twelve.
inline bool is_host_command(std::string_view name) { return find_host_command(name) != nullptr; }

}  // namespace corvela::bridge

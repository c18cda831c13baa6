#include "bridge/commands.h"

#include <cstring>

#include "bridge/arguments.h"
#include "bridge/handlers.h"
#include "server/health_check.h"

namespace corvela::bridge {

namespace {

CommandTable make_host_commands() {
  using enum Supplies;
  using enum Runs;
  return CommandTable{{
      {"print_escpos_silent", "req", take_print_request, Nothing, MainThread, handlers::print_escpos_silent},
      {"open_cash_drawer", "req", take_cash_drawer_request, Nothing, MainThread, handlers::open_cash_drawer},
      {"read_scale_weight", "req", take_scale_request, Nothing, MainThread, handlers::read_scale_weight},
      {"list_serial_ports", "", nullptr, Nothing, MainThread, handlers::list_serial_ports},
      {"list_system_printers", "", nullptr, Nothing, MainThread, handlers::list_system_printers},
      {"get_autostart_enabled", "", nullptr, ApplicationHandle, MainThread, handlers::get_autostart_enabled},
      {"set_autostart_enabled", "enabled", take_boolean, ApplicationHandle, MainThread,
       handlers::set_autostart_enabled},
      {"toggle_fullscreen", "", nullptr, CallingWindow, MainThread, handlers::toggle_fullscreen},
      {"hide_to_tray", "", nullptr, CallingWindow, MainThread, handlers::hide_to_tray},
      {"exit_ruzudev_app", "", nullptr, ApplicationHandle, MainThread, handlers::exit_ruzudev_app},
      {"get_ruzudev_hardware_info", "", nullptr, Nothing, MainThread, handlers::get_ruzudev_hardware_info},
      {"check_server_health", "url", take_text, Nothing, TaskRuntime, handlers::check_server_health,
       server::check_failed},
  }};
}

}  // namespace

const CommandTable& host_commands() {
  static const CommandTable table = make_host_commands();
  return table;
}

const HostCommand* find_command(const CommandTable& table, std::string_view name) {
  for (const HostCommand& row : table) {
    if (row.name.size() == name.size() && std::memcmp(row.name.data(), name.data(), name.size()) == 0) return &row;
  }
  return nullptr;
}

HostCommand& row_of(CommandTable& table, std::string_view name) {
  return table[static_cast<std::size_t>(find_command(table, name) - table.data())];
}

}  // namespace corvela::bridge

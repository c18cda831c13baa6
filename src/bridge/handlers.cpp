#include "bridge/handlers.h"

#include <utility>

#include "json/decode.h"
#include "peripherals/print_commands.h"
#include "peripherals/printer_list.h"
#include "peripherals/scale_command.h"
#include "peripherals/serial_list.h"
#include "server/health_check.h"
#include "shell/autostart_commands.h"
#include "shell/hardware_info.h"
#include "shell/window_commands.h"

namespace corvela::bridge::handlers {

namespace {

HandlerResult as_json(const std::expected<bool, std::string>& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return std::string(*outcome ? "true" : "false");
}

// The value the row's decoder gave; the table pairs each handler with the decoder of its type.
template <class T>
T take(Argument& argument) {
  return std::get<T>(std::move(argument));
}

}  // namespace

HandlerResult print_escpos_silent(Argument argument, const Supplied&) {
  auto printed = peripherals::print_escpos_silent(take<peripherals::PrintEscPosRequest>(argument));
  if (!printed) return std::unexpected(printed.error());
  return peripherals::encode_print_result(*printed);
}

HandlerResult open_cash_drawer(Argument argument, const Supplied&) {
  auto pulsed = peripherals::open_cash_drawer(take<peripherals::CashDrawerRequest>(argument));
  if (!pulsed) return std::unexpected(pulsed.error());
  return peripherals::encode_print_result(*pulsed);
}

HandlerResult read_scale_weight(Argument argument, const Supplied&) {
  auto reading = peripherals::read_scale_weight(take<peripherals::ReadScaleRequest>(argument));
  if (!reading) return std::unexpected(reading.error());
  return peripherals::encode_scale_reading(*reading);
}

HandlerResult list_serial_ports(Argument, const Supplied&) {
  auto entries = peripherals::list_serial_ports();
  if (!entries) return std::unexpected(entries.error());
  return peripherals::encode_serial_port_list(*entries);
}

HandlerResult list_system_printers(Argument, const Supplied&) {
  auto names = peripherals::list_system_printers();
  if (!names) return std::unexpected(names.error());
  return json::Value(*names).dump(-1, ' ', false, json::Value::error_handler_t::replace);
}

HandlerResult get_autostart_enabled(Argument, const Supplied& supplied) {
  return as_json(shell::get_autostart_enabled(*supplied.app));
}

HandlerResult set_autostart_enabled(Argument argument, const Supplied& supplied) {
  return as_json(shell::set_autostart_enabled(*supplied.app, take<bool>(argument)));
}

HandlerResult toggle_fullscreen(Argument, const Supplied& supplied) {
  return as_json(shell::toggle_fullscreen(*supplied.window));
}

HandlerResult hide_to_tray(Argument, const Supplied& supplied) {
  return as_json(shell::hide_to_tray(*supplied.window));
}

HandlerResult exit_ruzudev_app(Argument, const Supplied& supplied) {
  shell::exit_ruzudev_app(*supplied.app);
  return std::string("null");
}

HandlerResult get_ruzudev_hardware_info(Argument, const Supplied&) {
  return shell::encode_hardware_info(shell::hardware_info());
}

HandlerResult check_server_health(Argument argument, const Supplied&) {
  auto checked = server::check_server_health(take<std::string>(argument));
  if (!checked) return std::unexpected(std::move(checked.error()));
  return server::encode_health_result(*checked);
}

}  // namespace corvela::bridge::handlers

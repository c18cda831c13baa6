// The real bodies of the twelve commands, each turning its typed outcome into JSON text.

#include "bridge/dispatcher.h"
#include "json/decode.h"
#include "peripherals/print_commands.h"
#include "peripherals/printer_list.h"
#include "peripherals/scale_command.h"
#include "peripherals/serial_list.h"
#include "server/health_check.h"
#include "shell/autostart_commands.h"
#include "shell/hardware_info.h"
#include "shell/window_commands.h"

namespace corvela::bridge {

namespace {

BodyResult as_json(const std::expected<bool, std::string>& outcome) {
  if (!outcome) return std::unexpected(outcome.error());
  return std::string(*outcome ? "true" : "false");
}

CommandBodies make_system_bodies() {
  CommandBodies b;
  b.print_escpos_silent = [](peripherals::PrintEscPosRequest req) -> BodyResult {
    auto printed = peripherals::print_escpos_silent(std::move(req));
    if (!printed) return std::unexpected(printed.error());
    return peripherals::encode_print_result(*printed);
  };
  b.open_cash_drawer = [](peripherals::CashDrawerRequest req) -> BodyResult {
    auto pulsed = peripherals::open_cash_drawer(std::move(req));
    if (!pulsed) return std::unexpected(pulsed.error());
    return peripherals::encode_print_result(*pulsed);
  };
  b.read_scale_weight = [](peripherals::ReadScaleRequest req) -> BodyResult {
    auto reading = peripherals::read_scale_weight(req);
    if (!reading) return std::unexpected(reading.error());
    return peripherals::encode_scale_reading(*reading);
  };
  b.list_serial_ports = []() -> BodyResult {
    auto entries = peripherals::list_serial_ports();
    if (!entries) return std::unexpected(entries.error());
    return peripherals::encode_serial_port_list(*entries);
  };
  b.list_system_printers = []() -> BodyResult {
    auto names = peripherals::list_system_printers();
    if (!names) return std::unexpected(names.error());
    return json::Value(*names).dump(-1, ' ', false, json::Value::error_handler_t::replace);
  };
  b.get_autostart_enabled = [](framework::AppHandle& app) { return as_json(shell::get_autostart_enabled(app)); };
  b.set_autostart_enabled = [](framework::AppHandle& app, bool enabled) {
    return as_json(shell::set_autostart_enabled(app, enabled));
  };
  b.toggle_fullscreen = [](framework::Window& window) { return as_json(shell::toggle_fullscreen(window)); };
  b.hide_to_tray = [](framework::Window& window) { return as_json(shell::hide_to_tray(window)); };
  b.exit_ruzudev_app = [](framework::AppHandle& app) -> BodyResult {
    shell::exit_ruzudev_app(app);
    return std::string("null");
  };
  b.get_ruzudev_hardware_info = []() -> BodyResult { return shell::encode_hardware_info(shell::hardware_info()); };
  b.check_server_health = [](std::string url, framework::TaskRuntime& runtime, framework::Reply reply) {
    server::check_server_health(std::move(url), runtime, std::move(reply));
  };
  return b;
}

}  // namespace

const CommandBodies& system_bodies() {
  static const CommandBodies bodies = make_system_bodies();
  return bodies;
}

}  // namespace corvela::bridge

#include "bridge/dispatcher.h"

#include <exception>

#include "bridge/commands.h"
#include "framework/arguments.h"
#include "json/decode.h"

namespace corvela::bridge {

namespace {

using framework::Invocation;

// Takes and decodes the command's argument; a fault comes back already wrapped for the page.
template <class T, class Decode>
std::expected<T, std::string> take(const Invocation& invocation, const CommandSpec& entry, Decode decode) {
  auto value = framework::keyed_argument(invocation, entry.name, entry.key);
  if (!value) return std::unexpected(framework::invalid_args(entry.key, entry.name, value.error()));
  std::expected<T, std::string> decoded = decode(**value);
  if (!decoded) return std::unexpected(framework::invalid_args(entry.key, entry.name, decoded.error()));
  return decoded;
}

std::expected<bool, std::string> decode_boolean(const json::Value& value) {
  bool b = false;
  if (json::Fault fault = json::decode_bool(value, b)) return std::unexpected(std::move(*fault));
  return b;
}

std::expected<std::string, std::string> decode_text(const json::Value& value) {
  std::string s;
  if (json::Fault fault = json::decode_string(value, s)) return std::unexpected(std::move(*fault));
  return s;
}

void settle(const framework::Reply& reply, const BodyResult& result) {
  if (result) {
    reply.resolve_json(*result);
  } else {
    reply.reject(result.error());
  }
}

const char* const kNotAWindow = "the calling webview is not the webview of a window";

// Runs a synchronous command; every fault settles the reply.
void run_synchronous(Invocation& invocation, const CommandSpec& entry, const CommandBodies& bodies) {
  const framework::Reply& reply = invocation.reply;
  auto with_window = [&](const std::function<BodyResult(framework::Window&)>& body) {
    if (!invocation.window) return reply.reject(kNotAWindow);
    settle(reply, body(*invocation.window));
  };
  switch (entry.id) {
    case CommandId::PrintEscposSilent: {
      auto req = take<peripherals::PrintEscPosRequest>(invocation, entry, peripherals::decode_print_request);
      if (!req) return reply.reject(req.error());
      return settle(reply, bodies.print_escpos_silent(std::move(*req)));
    }
    case CommandId::OpenCashDrawer: {
      auto req = take<peripherals::CashDrawerRequest>(invocation, entry, peripherals::decode_cash_drawer_request);
      if (!req) return reply.reject(req.error());
      return settle(reply, bodies.open_cash_drawer(std::move(*req)));
    }
    case CommandId::ReadScaleWeight: {
      auto req = take<peripherals::ReadScaleRequest>(invocation, entry, peripherals::decode_read_scale_request);
      if (!req) return reply.reject(req.error());
      return settle(reply, bodies.read_scale_weight(std::move(*req)));
    }
    case CommandId::ListSerialPorts:
      return settle(reply, bodies.list_serial_ports());
    case CommandId::ListSystemPrinters:
      return settle(reply, bodies.list_system_printers());
    case CommandId::GetAutostartEnabled:
      return settle(reply, bodies.get_autostart_enabled(*invocation.app));
    case CommandId::SetAutostartEnabled: {
      // The application handle comes first, then `enabled`.
      framework::AppHandle& app = *invocation.app;
      auto enabled = take<bool>(invocation, entry, decode_boolean);
      if (!enabled) return reply.reject(enabled.error());
      return settle(reply, bodies.set_autostart_enabled(app, *enabled));
    }
    case CommandId::ToggleFullscreen:
      return with_window(bodies.toggle_fullscreen);
    case CommandId::HideToTray:
      return with_window(bodies.hide_to_tray);
    case CommandId::ExitRuzudevApp:
      return settle(reply, bodies.exit_ruzudev_app(*invocation.app));
    case CommandId::GetRuzudevHardwareInfo:
      return settle(reply, bodies.get_ruzudev_hardware_info());
    case CommandId::CheckServerHealth:
      break;  // asynchronous, never here
  }
}

}  // namespace

bool dispatch_command(Invocation& invocation, const CommandBodies& bodies, framework::TaskRuntime& runtime) {
  const CommandSpec* entry = find_host_command(invocation.command);
  if (!entry) return false;
  if (!entry->asynchronous) {
    run_synchronous(invocation, *entry, bodies);
    return true;
  }
  // check_server_health: the whole invocation becomes one task that settles its own reply; nothing awaits it.
  // The body is copied into the task, which may outlive the table it came from.
  runtime.spawn([invocation = std::move(invocation), entry, check = bodies.check_server_health, &runtime]() mutable {
    try {
      auto url = take<std::string>(invocation, *entry, decode_text);
      if (!url) return invocation.reply.reject(url.error());
      check(std::move(*url), runtime, invocation.reply);
    } catch (const std::exception& e) {
      // A reply left unsettled would keep the page waiting for ever.
      invocation.reply.reject(std::string("Error verificando conectividad con el servidor: ") + e.what());
    } catch (...) {
      invocation.reply.reject("Error verificando conectividad con el servidor: fallo desconocido");
    }
  });
  return true;
}

bool dispatch_command(Invocation& invocation) {
  return dispatch_command(invocation, system_bodies(), framework::TaskRuntime::global());
}

}  // namespace corvela::bridge

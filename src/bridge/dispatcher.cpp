#include "bridge/dispatcher.h"

#include <variant>

#include "bridge/commands.h"
#include "json/decode.h"

namespace corvela::bridge {

namespace {

using framework::Invocation;

std::string missing_key(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload(std::string_view command, std::string_view key) {
  return "command " + std::string(command) + " expected a value for key " + std::string(key) +
         " but the IPC call used a bytes payload";
}

// The value under the command's key, or the inner text of the fault.
std::expected<const json::Value*, std::string> keyed_value(const Invocation& invocation, const CommandSpec& spec) {
  if (std::holds_alternative<framework::RawBytes>(invocation.payload)) {
    return std::unexpected(bytes_payload(spec.name, spec.key));
  }
  const auto& payload = std::get<json::Value>(invocation.payload);
  if (!payload.is_object()) return std::unexpected(missing_key(spec.name, spec.key));
  auto it = payload.find(spec.key);
  if (it == payload.end()) return std::unexpected(missing_key(spec.name, spec.key));
  return &*it;
}

// Takes and decodes the command's argument; a fault comes back already wrapped for the page.
template <class T, class Decode>
std::expected<T, std::string> take(const Invocation& invocation, const CommandSpec& spec, Decode decode) {
  auto value = keyed_value(invocation, spec);
  if (!value) return std::unexpected(invalid_args(spec.key, spec.name, value.error()));
  std::expected<T, std::string> decoded = decode(**value);
  if (!decoded) return std::unexpected(invalid_args(spec.key, spec.name, decoded.error()));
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
void run_synchronous(Invocation& invocation, const CommandSpec& spec, const CommandBodies& bodies) {
  const framework::Reply& reply = invocation.reply;
  auto with_window = [&](const std::function<BodyResult(framework::Window&)>& body) {
    if (!invocation.window) return reply.reject(kNotAWindow);
    settle(reply, body(*invocation.window));
  };
  switch (spec.id) {
    case CommandId::PrintEscposSilent: {
      auto req = take<peripherals::PrintEscPosRequest>(invocation, spec, peripherals::decode_print_request);
      if (!req) return reply.reject(req.error());
      return settle(reply, bodies.print_escpos_silent(std::move(*req)));
    }
    case CommandId::OpenCashDrawer: {
      auto req = take<peripherals::CashDrawerRequest>(invocation, spec, peripherals::decode_cash_drawer_request);
      if (!req) return reply.reject(req.error());
      return settle(reply, bodies.open_cash_drawer(std::move(*req)));
    }
    case CommandId::ReadScaleWeight: {
      auto req = take<peripherals::ReadScaleRequest>(invocation, spec, peripherals::decode_read_scale_request);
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
      auto enabled = take<bool>(invocation, spec, decode_boolean);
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

std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += inner;
  return out;
}

bool dispatch_command(Invocation& invocation, const CommandBodies& bodies, framework::TaskRuntime& runtime) {
  const CommandSpec* spec = find_host_command(invocation.command);
  if (!spec) return false;
  if (!spec->asynchronous) {
    run_synchronous(invocation, *spec, bodies);
    return true;
  }
  // check_server_health: the whole invocation becomes one task that settles its own reply; nothing awaits it.
  runtime.spawn([invocation = std::move(invocation), spec, &bodies, &runtime]() mutable {
    auto url = take<std::string>(invocation, *spec, decode_text);
    if (!url) return invocation.reply.reject(url.error());
    bodies.check_server_health(std::move(*url), runtime, invocation.reply);
  });
  return true;
}

bool dispatch_command(Invocation& invocation) {
  return dispatch_command(invocation, system_bodies(), framework::TaskRuntime::global());
}

}  // namespace corvela::bridge

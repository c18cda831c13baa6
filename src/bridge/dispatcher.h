#pragma once
// The host's command handler: matches the name against the twelve host commands, takes the command's
// arguments out of the invocation, runs the command's body and settles the page's promise with its outcome.

#include <expected>
#include <functional>
#include <string>

#include "framework/invocation.h"
#include "framework/task_runtime.h"
#include "peripherals/print_request.h"
#include "peripherals/scale_reading.h"

namespace corvela::bridge {

// A body's outcome: the JSON text of its success value, or its message.
using BodyResult = std::expected<std::string, std::string>;

// What each command runs. The program wires the real bodies (system_bodies); tests wire doubles.
struct CommandBodies {
  std::function<BodyResult(peripherals::PrintEscPosRequest)> print_escpos_silent;
  std::function<BodyResult(peripherals::CashDrawerRequest)> open_cash_drawer;
  std::function<BodyResult(peripherals::ReadScaleRequest)> read_scale_weight;
  std::function<BodyResult()> list_serial_ports;
  std::function<BodyResult()> list_system_printers;
  std::function<BodyResult(framework::AppHandle&)> get_autostart_enabled;
  std::function<BodyResult(framework::AppHandle&, bool)> set_autostart_enabled;
  std::function<BodyResult(framework::Window&)> toggle_fullscreen;
  std::function<BodyResult(framework::Window&)> hide_to_tray;
  std::function<BodyResult(framework::AppHandle&)> exit_ruzudev_app;
  std::function<BodyResult()> get_ruzudev_hardware_info;
  // Runs inside the command's own task on the runtime and settles the reply itself.
  std::function<void(std::string url, framework::TaskRuntime&, framework::Reply)> check_server_health;
};

// The real bodies of the program.
const CommandBodies& system_bodies();

// True for each of the twelve names, whatever then happens to the command; false for any other name, which
// the caller answers with "Command {} not found".
bool dispatch_command(framework::Invocation& invocation, const CommandBodies& bodies, framework::TaskRuntime& runtime);

// The program's handler: the real bodies on the process-wide runtime.
bool dispatch_command(framework::Invocation& invocation);

}  // namespace corvela::bridge

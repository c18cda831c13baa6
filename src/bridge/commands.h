#pragma once
// The host's twelve commands as one table. Each row names the command, the argument it takes from the
// payload and how that argument is decoded, what the framework supplies from the invocation, where the
// command runs, and its handler; the dispatcher only looks a row up and follows it.

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/invocation.h"
#include "peripherals/print_request.h"
#include "peripherals/scale_reading.h"

namespace corvela::bridge {

// A handler's outcome: the JSON text of its success value, or its message.
using HandlerResult = std::expected<std::string, std::string>;

// The argument a row takes from the payload, as its decoder gives it; nothing for a row without a key.
using Argument = std::variant<std::monostate, peripherals::PrintEscPosRequest, peripherals::CashDrawerRequest,
                              peripherals::ReadScaleRequest, bool, std::string>;

// Takes the value under the row's key out of the invocation and decodes it; a fault comes back already
// wrapped for the page ("invalid args `{}` for command `{}`: {}").
using ArgumentDecoder = std::expected<Argument, std::string> (*)(const framework::Invocation& invocation,
                                                                 std::string_view command, std::string_view key);

// What a command takes from the invocation itself, never from the payload.
enum class Supplies : std::uint8_t { Nothing, ApplicationHandle, CallingWindow };

// What the framework supplied: the calling window (never null for a row that asks for it) and the
// application handle (always there).
struct Supplied {
  framework::Window* window = nullptr;
  framework::AppHandle* app = nullptr;
};

using Handler = std::function<HandlerResult(Argument argument, const Supplied& supplied)>;

// MainThread: the handler runs at once, inside the dispatcher, and its outcome settles the reply.
// TaskRuntime: the invocation becomes one task on the runtime, which takes the argument and runs the
// handler on the runtime's blocking pool; the dispatcher returns at once.
enum class Runs : std::uint8_t { MainThread, TaskRuntime };

struct HostCommand {
  std::string_view name;
  std::string_view key;              // the argument's key in the payload; empty when the command takes none
  ArgumentDecoder decode = nullptr;  // null exactly when key is empty
  Supplies supplies = Supplies::Nothing;
  Runs runs = Runs::MainThread;
  Handler handler;
  // TaskRuntime rows: the rejection when the handler's task or job ends abnormally, from its description.
  std::string (*failed)(std::string_view description) = nullptr;
};

using CommandTable = std::array<HostCommand, 12>;

// The program's table, with the real handlers. Tests copy it and put doubles in place of the handlers.
const CommandTable& host_commands();

// Exact, case-sensitive match of the whole name; names of another length are passed over without comparing
// a byte. Null when no row has the name.
const HostCommand* find_command(const CommandTable& table, std::string_view name);
// The row of that name in a table being wired; the name must be one of the table's.
HostCommand& row_of(CommandTable& table, std::string_view name);

// Whether the name is one of the twelve.
inline bool is_host_command(std::string_view name) { return find_command(host_commands(), name) != nullptr; }

}  // namespace corvela::bridge

#include "framework/arguments.h"

namespace corvela::framework {

std::string invalid_args(std::string_view key, std::string_view command, std::string_view inner) {
  std::string out = "invalid args `";
  out += key;
  out += "` for command `";
  out += command;
  out += "`: ";
  out += inner;
  return out;
}

std::expected<json::Node, std::string> keyed_argument(const Invocation& invocation, std::string_view command,
                                                      std::string_view key, json::Wanted wanted) {
  if (std::holds_alternative<RawBytes>(invocation.payload)) {
    return std::unexpected("command " + std::string(command) + " expected a value for key " + std::string(key) +
                           " but the IPC call used a bytes payload");
  }
  auto value = json::read_member(std::get<JsonText>(invocation.payload).text, key, wanted);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::unexpected("command " + std::string(command) + " missing required key " + std::string(key));
  return std::move(**value);
}

}  // namespace corvela::framework

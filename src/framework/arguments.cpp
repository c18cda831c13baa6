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

std::expected<const nlohmann::json*, std::string> keyed_argument(const Invocation& invocation, std::string_view command,
                                                                 std::string_view key) {
  if (std::holds_alternative<RawBytes>(invocation.payload)) {
    return std::unexpected("command " + std::string(command) + " expected a value for key " + std::string(key) +
                           " but the IPC call used a bytes payload");
  }
  const auto& payload = std::get<nlohmann::json>(invocation.payload);
  auto it = payload.is_object() ? payload.find(key) : payload.end();
  if (it == payload.end()) {
    return std::unexpected("command " + std::string(command) + " missing required key " + std::string(key));
  }
  return &*it;
}

}  // namespace corvela::framework

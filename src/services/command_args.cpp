#include "services/command_args.h"

#include <variant>

#include "framework/arguments.h"

namespace corvela::services {

const json::Value* find_argument(const framework::Invocation& invocation, std::string_view key) {
  const auto* payload = std::get_if<json::Value>(&invocation.payload);
  if (payload == nullptr || !payload->is_object()) return nullptr;
  const auto it = payload->find(key);
  return it == payload->end() ? nullptr : &*it;
}

std::expected<std::string, std::string> take_text(const framework::Invocation& invocation, std::string_view command,
                                                  std::string_view key) {
  const json::Value* value = find_argument(invocation, key);
  if (value == nullptr) {
    return std::unexpected(framework::invalid_args(
        key, command, "command " + std::string(command) + " missing required key " + std::string(key)));
  }
  std::string text;
  if (json::Fault fault = json::decode_string(*value, text)) return std::unexpected(framework::invalid_args(key, command, *fault));
  return text;
}

std::expected<std::optional<std::uint32_t>, std::string> take_optional_u32(const framework::Invocation& invocation,
                                                                           std::string_view command,
                                                                           std::string_view key) {
  const json::Value* value = find_argument(invocation, key);
  std::optional<std::uint32_t> number;
  if (value == nullptr) return number;
  if (json::Fault fault = json::decode_optional_uint(*value, number)) {
    return std::unexpected(framework::invalid_args(key, command, *fault));
  }
  return number;
}

}  // namespace corvela::services

#include "services/command_args.h"

#include <variant>

#include "framework/arguments.h"

namespace corvela::services {

std::expected<std::string, std::string> take_text(const framework::Invocation& invocation, std::string_view command,
                                                  std::string_view key) {
  auto value = framework::keyed_argument(invocation, command, key);
  if (!value) return std::unexpected(framework::invalid_args(key, command, value.error()));
  std::string text;
  if (json::Fault fault = json::decode_string(*value, text)) {
    return std::unexpected(framework::invalid_args(key, command, *fault));
  }
  return text;
}

std::expected<std::optional<std::uint32_t>, std::string> take_optional_u32(const framework::Invocation& invocation,
                                                                           std::string_view command,
                                                                           std::string_view key) {
  std::optional<std::uint32_t> number;
  auto value = framework::keyed_argument(invocation, command, key);
  if (!value) {
    // Only a missing member means "absent"; a byte payload is refused as for any keyed argument.
    if (std::holds_alternative<framework::RawBytes>(invocation.payload)) {
      return std::unexpected(framework::invalid_args(key, command, value.error()));
    }
    return number;
  }
  if (json::Fault fault = json::decode_optional_uint(*value, number)) {
    return std::unexpected(framework::invalid_args(key, command, *fault));
  }
  return number;
}

}  // namespace corvela::services

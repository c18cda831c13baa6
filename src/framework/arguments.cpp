/*
 * Finds one named argument in an invocation's payload, giving each way it can be absent its own
 * error text.
 */
#include "framework/arguments.h"

namespace corvela::framework {

std::expected<json::Node, std::string> keyed_argument(const Invocation& invocation, std::string_view command,
                                                      std::string_view key, json::Wanted wanted) {
  if (std::holds_alternative<RawBytes>(invocation.payload)) {
    return std::unexpected(messages::bytes_payload(command, key));
  }
  auto value = json::read_member(std::get<JsonText>(invocation.payload).text, key, wanted);
  if (!value) return std::unexpected(std::move(value.error()));
  if (!*value) return std::unexpected(messages::missing_key(command, key));
  // The outer star opens the expected, the inner one the optional inside it.
  return std::move(**value);
}

}  // namespace corvela::framework

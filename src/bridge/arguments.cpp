#include "bridge/arguments.h"

#include <utility>

#include "framework/arguments.h"
#include "json/decode.h"

namespace corvela::bridge {

namespace {

// The framework's extraction, then the value's decoder; either fault comes back wrapped for the page.
// The read keeps of the value only what the decoder looks at (`wanted`: a request's member names; nothing
// for a boolean or a string), so what it costs is bounded by the payload's length, not by how many values
// the payload holds.
template <class T, class Decode>
std::expected<Argument, std::string> take(const framework::Invocation& invocation, std::string_view command,
                                          std::string_view key, Decode decode, json::Wanted wanted = {}) {
  auto value = framework::keyed_argument(invocation, command, key, wanted);
  if (!value) return std::unexpected(framework::invalid_args(key, command, value.error()));
  std::expected<T, std::string> decoded = decode(*value);
  if (!decoded) return std::unexpected(framework::invalid_args(key, command, decoded.error()));
  return Argument(std::move(*decoded));
}

std::expected<bool, std::string> decode_boolean(const json::Node& value) {
  bool b = false;
  if (json::Fault fault = json::decode_bool(value, b)) return std::unexpected(std::move(*fault));
  return b;
}

std::expected<std::string, std::string> decode_text(const json::Node& value) {
  std::string s;
  if (json::Fault fault = json::decode_string(value, s)) return std::unexpected(std::move(*fault));
  return s;
}

}  // namespace

std::expected<Argument, std::string> take_print_request(const framework::Invocation& invocation,
                                                        std::string_view command, std::string_view key) {
  return take<peripherals::PrintEscPosRequest>(invocation, command, key, peripherals::decode_print_request,
                                               peripherals::print_request_members());
}

std::expected<Argument, std::string> take_cash_drawer_request(const framework::Invocation& invocation,
                                                              std::string_view command, std::string_view key) {
  return take<peripherals::CashDrawerRequest>(invocation, command, key, peripherals::decode_cash_drawer_request,
                                              peripherals::cash_drawer_request_members());
}

std::expected<Argument, std::string> take_scale_request(const framework::Invocation& invocation,
                                                        std::string_view command, std::string_view key) {
  return take<peripherals::ReadScaleRequest>(invocation, command, key, peripherals::decode_read_scale_request,
                                             peripherals::read_scale_request_members());
}

std::expected<Argument, std::string> take_boolean(const framework::Invocation& invocation, std::string_view command,
                                                  std::string_view key) {
  return take<bool>(invocation, command, key, decode_boolean);
}

std::expected<Argument, std::string> take_text(const framework::Invocation& invocation, std::string_view command,
                                               std::string_view key) {
  return take<std::string>(invocation, command, key, decode_text);
}

}  // namespace corvela::bridge

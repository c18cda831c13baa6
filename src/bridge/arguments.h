#pragma once
// The argument decoders that the command table's rows name: each takes the value under the row's key out of
// the invocation's payload and decodes it into the row's argument.

#include <expected>
#include <string>
#include <string_view>

#include "bridge/commands.h"
#include "framework/invocation.h"

namespace corvela::bridge {

// `req` as a PrintEscPosRequest, a CashDrawerRequest or a ReadScaleRequest.
std::expected<Argument, std::string> take_print_request(const framework::Invocation& invocation,
                                                        std::string_view command, std::string_view key);
std::expected<Argument, std::string> take_cash_drawer_request(const framework::Invocation& invocation,
                                                              std::string_view command, std::string_view key);
std::expected<Argument, std::string> take_scale_request(const framework::Invocation& invocation,
                                                        std::string_view command, std::string_view key);
// A JSON boolean (`enabled`) or a JSON string (`url`).
std::expected<Argument, std::string> take_boolean(const framework::Invocation& invocation, std::string_view command,
                                                  std::string_view key);
std::expected<Argument, std::string> take_text(const framework::Invocation& invocation, std::string_view command,
                                               std::string_view key);

}  // namespace corvela::bridge

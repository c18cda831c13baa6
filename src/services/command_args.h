#pragma once
// Taking the named arguments of the services' framework commands out of an invocation, with the
// framework's texts for a missing or undecodable argument.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "framework/invocation.h"
#include "json/decode.h"

namespace corvela::services {

// A required text argument.
std::expected<std::string, std::string> take_text(const framework::Invocation& invocation, std::string_view command,
                                                  std::string_view key);
// An optional unsigned 32-bit argument; a missing member and null are nothing, a byte payload is refused.
std::expected<std::optional<std::uint32_t>, std::string> take_optional_u32(const framework::Invocation& invocation,
                                                                           std::string_view command,
                                                                           std::string_view key);

}  // namespace corvela::services

#pragma once
// The framework's argument extraction: a keyed argument looked up in an invocation's payload, with the
// framework's own texts for an argument that cannot be taken.

#include <expected>
#include <string>
#include <string_view>

#include "framework/invocation.h"
#include "framework/messages.h"
#include "json/read.h"

namespace corvela::framework {

// The value under `key`, read from the payload keeping what `wanted` names of it (json/read.h), or the inner
// text of the fault: "command {} missing required key {}" when the payload is not an object or lacks the
// key, "command {} expected a value for key {} but the IPC call used a bytes payload" for a byte payload.
std::expected<json::Node, std::string> keyed_argument(const Invocation& invocation, std::string_view command,
                                                      std::string_view key, json::Wanted wanted = {});

}  // namespace corvela::framework

#pragma once
// What a page sends through the bridge, and how the framework admits it: the transport checks the per-run
// invoke key first (a wrong key is dropped without an answer); the arguments are read and admitted only
// after the access gate let the call through, so a refused page's arguments are never parsed.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "framework/invocation.h"
#include "framework/messages.h"

namespace corvela::framework {

// Larger arguments are refused before they are parsed.
inline constexpr std::size_t kMaxArgsBytes = std::size_t{32} * 1024 * 1024;
// Deeper JSON nesting is refused.
inline constexpr int kMaxArgsDepth = 128;

// The one line written to standard error for a dropped invocation. It names neither key: the expected
// key is a secret of the run, and the received one may be a near miss of it.
inline constexpr std::string_view kKeyMismatchLine =
    "ruzudev: invocation dropped: its invoke key did not match the key of this run";

// A fresh key for this run: 128 random bits as 32 lower-case hex digits.
std::string make_invoke_key();
// Compares in time that does not depend on where the keys differ.
bool invoke_key_matches(std::string_view expected, std::string_view received);

// Nothing when the handlers may have the arguments; else the rejection text: arguments too large, or JSON
// text that is not one document or is nested too deep. Keeps nothing of the text.
std::optional<std::string> admit_payload(std::string_view command, const Payload& payload);

}  // namespace corvela::framework

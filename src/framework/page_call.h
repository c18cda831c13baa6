#pragma once
// What a page sends through the bridge, and how the framework admits it: the per-run invoke key is
// checked first (a wrong key is dropped without an answer), then the arguments are decoded.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "framework/invocation.h"

namespace corvela::framework {

// Arguments as the transport carries them: JSON text, or the bytes of an ArrayBuffer / typed array.
using PageArgs = std::variant<std::string, RawBytes>;

struct PageCall {
  std::string key;  // the invoke key the page's bridge script holds
  std::string command;
  PageArgs args;
};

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

struct Admission {
  enum class Verdict { Deliver, Reject, Drop };
  Verdict verdict = Verdict::Drop;
  Payload payload;      // Deliver: the decoded arguments
  std::string message;  // Reject: the rejection text
};

// Drop when the key is wrong; Reject when the arguments are not JSON, too deep or too large; else Deliver.
Admission admit(std::string_view expected_key, PageCall& call);

}  // namespace corvela::framework

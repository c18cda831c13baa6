#pragma once
// A short-lived thread with a stack of a chosen size, joined before the call returns. The standard
// thread gives no say over the stack, and some start-up work needs more than the default.

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace corvela::platform {

// Runs body on a new thread named `name` with a stack of stack_bytes and waits for it to end. Fails with
// the system's description only when the thread cannot be created (body has not run then).
std::expected<void, std::string> run_on_thread_with_stack(std::string_view name, std::size_t stack_bytes,
                                                          std::function<void()> body);

}  // namespace corvela::platform

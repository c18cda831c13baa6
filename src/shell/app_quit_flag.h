#pragma once
// The process-wide quit flag: false from start-up until the user or a page asks the program to end.
// While it is false a close request only hides the window; it is never set back to false.

#include <atomic>

namespace corvela::shell {

// Held in the framework's managed state, looked up by this type.
struct AppQuitFlag {
  std::atomic<bool> value{false};
};

}  // namespace corvela::shell

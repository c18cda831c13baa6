#pragma once
// The running application as handlers and commands see it.

#include <memory>
#include <string_view>

#include "framework/managed_state.h"
#include "framework/window.h"

namespace corvela::framework {

class AppHandle {
 public:
  virtual ~AppHandle() = default;

  virtual ManagedState& state() = 0;
  // The window with this label, or null when there is none.
  virtual std::shared_ptr<Window> window(std::string_view label) = 0;
  // Asks the event loop to end with this status; the services' exit work runs first.
  virtual void request_exit(int status) = 0;
};

}  // namespace corvela::framework

#pragma once
// The start-with-session service as its callers see it: the object that the service keeps in the
// framework's managed state, with its three operations. The commands and the tray look it up by this type.

#include <expected>
#include <functional>
#include <string>

namespace corvela::services {

struct Autostart {
  // Whether the program is registered to start with the session and the registration is not switched off.
  std::function<std::expected<bool, std::string>()> is_enabled;
  // Registers the program to start with the session.
  std::function<std::expected<void, std::string>()> enable;
  // Removes the registration; none counts as success.
  std::function<std::expected<void, std::string>()> disable;
};

}  // namespace corvela::services

#pragma once
// The host commands that query and change the program's start with the session, through the service that
// start-up keeps in managed state (services::Autostart).

#include <expected>
#include <string>

#include "framework/app_handle.h"

namespace corvela::shell {

// Whether the program starts with the session.
std::expected<bool, std::string> get_autostart_enabled(framework::AppHandle& app);

// Registers (enabled) or unregisters the program, then answers the state as the service reports it
// afterwards and sets the tray's check mark to it.
std::expected<bool, std::string> set_autostart_enabled(framework::AppHandle& app, bool enabled);

}  // namespace corvela::shell

#pragma once
// The host commands that act on the calling window and on the program itself.

#include <expected>
#include <string>

#include "framework/app_handle.h"
#include "framework/window.h"

namespace corvela::shell {

// Hides the calling window (the page stays loaded, the program stays in the tray); true on success.
std::expected<bool, std::string> hide_to_tray(framework::Window& window);

// Flips the calling window's full screen; gives the state it set (not read back).
std::expected<bool, std::string> toggle_fullscreen(framework::Window& window);

// Sets AppQuitFlag and asks the event loop to end with status 0; the command then answers null, and the
// exit is carried out after the reply has gone.
void exit_ruzudev_app(framework::AppHandle& app);

}  // namespace corvela::shell

#pragma once
// Closing a window hides it to the tray, so the program keeps running until the user or a page asks it
// to quit.

#include "framework/app_handle.h"
#include "framework/window.h"

namespace corvela::shell {

// The window-event handler for every window: a close request while AppQuitFlag is false is cancelled and
// the window hidden; once the flag is set the close goes ahead. Other events are not its concern.
// Reports nothing: a failed hide is dropped.
void handle_window_event(framework::Window& window, framework::WindowEvent& event, framework::AppHandle& app);

}  // namespace corvela::shell

#pragma once
// Checks made before Qt is started: Qt ends the process with an abort when its platform cannot be opened
// or the web engine's helper files are missing, and the program must end with a clear line instead.

#include <string>

#include "framework/window.h"

namespace corvela::framework::qt {

// The window system Qt would use (QT_QPA_PLATFORM, else the default) can be opened. The probe's connection
// stays open until release_display_probe(): an X server that loses its last client resets itself, and Qt's
// own connection must not land in that reset.
Status check_display();
void release_display_probe();
// The web engine's helper process and resources are where Qt will look for them.
Status check_web_engine();
// While on, the web engine's own fatal stops (its checks end the process with a trap or an abort signal,
// for example when its helper process cannot be talked to) end the start with `line` and status 101
// instead. On from before Qt starts until window main has shown its first page.
void guard_engine_start(bool on, const std::string& line = {});

}  // namespace corvela::framework::qt

#pragma once
// Tray icons on Qt: QSystemTrayIcon with a QMenu built from the host's menu entries.

#include <memory>

#include "framework/tray.h"

namespace corvela::framework::qt {

// Builds the icon and its menu and shows it; needs the QApplication. Where no tray host runs yet (no
// notification area on the display), the icon waits and appears as soon as one starts. The icon stays
// until release_trays().
Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings);

// Removes every tray icon and its menu; call before the QApplication goes. Handles still held answer
// their id and nothing else.
void release_trays();

}  // namespace corvela::framework::qt

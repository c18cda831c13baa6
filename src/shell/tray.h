#pragma once
// The tray icon and its Spanish menu: built by the setup hook, and the handlers of its entries, of clicks on
// the icon and of a second start of the program. None of them reports anything: a failed window or
// start-with-session operation is dropped and the handler goes on.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app_handle.h"
#include "framework/tray.h"

namespace corvela::shell {

// The launcher page of the local scheme, with its server editor opened in manual mode.
inline constexpr std::string_view kLauncherAddress = "ruzudev://localhost/index.html?manual=1";
inline constexpr std::string_view kReloadScript = "window.location.reload()";
inline constexpr std::string_view kTrayTooltip = "Córvela Up+ POS";
inline constexpr std::string_view kMainWindowLabel = "main";

// One entry of the tray menu, in menu order.
struct TrayMenuEntry {
  enum class Kind { Item, Check, Separator };
  std::string_view id;  // empty for the separator
  std::string_view text;
  Kind kind;
};

inline constexpr TrayMenuEntry kTrayMenu[] = {
    {"open", "Abrir Córvela Up+ POS", TrayMenuEntry::Kind::Item},
    {"reload", "Recargar pantalla", TrayMenuEntry::Kind::Item},
    // "(F11)" is only text: no accelerator and no key handler go with it.
    {"fullscreen", "Pantalla completa (F11)", TrayMenuEntry::Kind::Item},
    {"autostart", "Iniciar automáticamente con Windows", TrayMenuEntry::Kind::Check},
    {"launcher", "Cambiar servidor (Nube / LAN)", TrayMenuEntry::Kind::Item},
    {"", "", TrayMenuEntry::Kind::Separator},
    {"quit", "Salir completamente", TrayMenuEntry::Kind::Item},
};

// The setup hook: builds the menu (the "autostart" mark from the start-with-session registration), keeps
// the "autostart" entry in managed state as AutostartCheckItem, and creates the tray icon. The first error
// met is returned, and start-up ends on it.
framework::Status setup_tray(framework::AppHandle& app);

// A chosen menu entry, by its id; unknown ids are ignored. `autostart_item` is the menu's "autostart" entry.
void handle_tray_menu_event(framework::AppHandle& app, const framework::MenuEvent& event,
                            const std::shared_ptr<framework::CheckItem>& autostart_item);

// An event of the tray icon: the left button released over it brings window `main` back; nothing else does.
void handle_tray_icon_event(framework::AppHandle& app, const framework::TrayIconEvent& event);

// Shows, unminimizes and focuses window `main`, each step whatever the one before gave; nothing when the
// window does not exist.
void show_main_window(framework::AppHandle& app);

// A second start handed over: window `main` comes to the front; its arguments and folder are not looked at.
void on_second_instance(framework::AppHandle& app, const std::vector<std::string>& arguments,
                        const std::string& working_directory);

}  // namespace corvela::shell

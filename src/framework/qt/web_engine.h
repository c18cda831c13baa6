#pragma once
// The web engine half of the window system: the windows with their web view and bridge, the local scheme
// and the on-disk profile. It is a module of its own that the window system loads only when a start goes
// on past its services: merely loading the engine's libraries sets up OpenGL and costs more than a whole
// second start, which hands over and ends before needing any of it.

#include <functional>
#include <memory>
#include <string_view>

#include "framework/window.h"
#include "framework/window_system.h"
#include "manifest/manifest.h"

namespace corvela::framework::qt {

// The module's entry points, all called on the main thread with the QApplication running.
struct WebEngine {
  // Starts the engine: its shared GL context, the local scheme, the profile and the bridge script.
  Status (*start)(const manifest::Manifest& manifest) = nullptr;
  // Creates the window with this label from the manifest and loads its first page; `first_page_shown`
  // runs once, when that page has loaded.
  Result<std::shared_ptr<Window>> (*create_window)(const manifest::Manifest& manifest, std::string_view label,
                                                   WindowHooks hooks, std::function<void()> first_page_shown) = nullptr;
  // Lets every page take the replies sent to it, then releases the windows, the profile and the scheme.
  void (*shutdown)() = nullptr;
};

// The module's file name, and the one function it exports, which gives its entry points.
inline constexpr char kWebEngineModule[] = CORVELA_WEB_ENGINE_MODULE;
inline constexpr char kWebEngineEntry[] = "corvela_web_engine";
using WebEngineEntry = const WebEngine* (*)();

}  // namespace corvela::framework::qt

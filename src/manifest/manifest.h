#pragma once
// The fixed description of the program that the framework is started with: identity, window `main`,
// web settings, injected scripts, the embedded assets and the default window icon. Everything here is
// decided at build time; nothing is read from disk when it is built.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "manifest/assets.h"
#include "manifest/semver.h"

namespace corvela::manifest {

inline constexpr std::string_view kProductName = "Corvela Up+";
// The project version of the build (CMake's project() line), so it is written in one place.
inline constexpr std::string_view kVersionText = CORVELA_VERSION;
inline constexpr std::string_view kAuthors = "Corvela Up+";
inline constexpr std::string_view kPackageName = "corvela-up-plus-desktop";
// Package information only; plain ASCII so that every packaging tool shows it unchanged.
inline constexpr std::string_view kPackageDescription =
    "Programa de escritorio de Corvela Up+: impresion ESC/POS, cajon de dinero y bascula serie.";
// Names the per-user data folder and the single-instance lock names.
inline constexpr std::string_view kIdentifier = "com.corvela.upplus.ruzudev";
inline constexpr std::string_view kMainWindowLabel = "main";

struct Identity {
  std::string product_name;
  std::string version_text;
  SemVer version;  // version_text, parsed
  std::string authors;
  std::string package_name;
  std::string description;
  std::string identifier;
};

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

enum class Theme { Light, Dark };

// One window of the window list. Settings left unset (nullopt) are the framework's defaults.
struct WindowSettings {
  std::string label;
  bool create = true;  // created on the event loop's first turn
  std::string url;     // an application page, relative to the local page address
  // The application page shown in place of a page whose process keeps dying (each single death reloads
  // the page shown); empty: the page is reloaded every time.
  std::string recovery_url;
  std::string title;
  LogicalSize inner_size;
  std::optional<LogicalSize> min_inner_size;
  std::optional<LogicalSize> max_inner_size;
  std::optional<double> x;
  std::optional<double> y;
  bool center = false;

  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool shadow = true;
  bool visible = true;
  bool focus = true;
  bool focusable = true;
  bool fullscreen = false;
  bool maximized = false;
  bool transparent = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool visible_on_all_workspaces = false;
  bool skip_taskbar = false;
  bool content_protected = false;

  bool drag_drop_enabled = true;  // files may be dropped into the page
  bool use_https_scheme = false;  // the local page is served over plain http
  bool incognito = false;         // web storage persists between runs
  bool zoom_hotkeys_enabled = false;
  bool browser_extensions_enabled = false;
  bool browser_accelerator_keys = true;
  bool allow_link_preview = true;
  bool general_autofill_enabled = true;

  std::optional<bool> devtools;
  std::optional<Theme> theme;  // unset: follows the system
  std::optional<std::string> background_color;
  std::optional<bool> background_throttling;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy_url;
  std::optional<std::string> data_directory;
  std::optional<std::string> data_store_identifier;
  std::optional<std::string> profile_name;
};

enum class Pattern { Plain, Isolation };

struct WebSettings {
  bool global_page_api = true;                         // the page API object is injected into every page
  std::optional<std::string> content_security_policy;  // none: no policy header or tag is added
  bool freeze_prototype = false;
  bool asset_protocol = false;  // pages cannot read local files through an asset scheme
  Pattern pattern = Pattern::Plain;
  bool tray_icon_configured = false;                     // the tray is built in code by the setup hook
  std::map<std::string, nlohmann::json> service_config;  // empty
};

// The scripts injected into every page of window `main`, by role; the framework and the services supply
// their texts.
enum class ScriptRole {
  GlobalPageApi,        // the global API object with its core invoke function
  StartWithSessionApi,  // enable, disable, is-enabled
  WindowStateApi,       // file name, restore, save, and the state flags
};

struct DefaultWindowIcon {
  int resource_id = 0;       // the executable's icon group on Windows
  std::uint32_t size = 0;    // pixels, square
  std::string file;          // the PNG in icons/ that the window and the tray use
  std::string load_warning;  // logged with the cause in place of "{}" when it cannot be loaded
};

// "failed to load the default window icon from the application icon resource: {cause}"
std::string icon_load_warning(const DefaultWindowIcon& icon, std::string_view cause);

// Which pages and windows may call which commands. Defined and built by the access gate (access.h);
// absent until that builder is wired into build_manifest.
struct AccessTable;

struct Manifest {
  Identity identity;
  std::string frontend_dist;            // where the built frontend was taken from at build time
  std::optional<std::string> dev_url;   // none: there is no development server
  std::vector<WindowSettings> windows;  // exactly one: `main`
  WebSettings web;
  std::vector<ScriptRole> injected_scripts;
  AssetTable assets;
  DefaultWindowIcon window_icon;
  std::shared_ptr<const AccessTable> access;
};

// Builds the manifest around the given assets. A version text that is not a semantic version fails the
// build (with a message naming the text); so will a granted pattern that does not compile, once the
// access table is built here.
std::expected<Manifest, std::string> build_manifest(AssetTable assets = embedded_assets(),
                                                    std::string_view version_text = kVersionText);

// The window with this label, or null.
const WindowSettings* find_window(const Manifest& manifest, std::string_view label);

}  // namespace corvela::manifest

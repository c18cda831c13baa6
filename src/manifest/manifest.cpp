/*
 * Assembles the program's fixed settings into one Manifest: identity, the main window, web
 * settings, icon, access table, assets and injected scripts. build_manifest can fail in two
 * places, the version text and the access table, and then hands back the error instead of a partly
 * filled Manifest. find_window and icon_load_warning serve later readers of the result.
 */
#include "manifest/manifest.h"

#include "manifest/access.h"

#include <ranges>

namespace corvela::manifest {

namespace {

// Window `main`: the framework's defaults everywhere except where the product needs otherwise.
WindowSettings main_window() {
  WindowSettings w;
  // find_window looks the window up by this label, and the access table grants remote callers by
  // window label, so it must agree with the name used there.
  w.label = std::string(kMainWindowLabel);
  w.create = true;
  w.url = "index.html";
  // The launcher in manual mode: it does not go straight back to the server whose page keeps dying.
  w.recovery_url = "index.html?manual=1";
  w.title = "Corvela Up+ POS";
  w.inner_size = {1366, 860};
  w.min_inner_size = LogicalSize{1024, 680};
  w.max_inner_size = std::nullopt;
  // With no coordinates and center off, the manifest asks for no particular position.
  w.x = std::nullopt;
  w.y = std::nullopt;
  w.center = false;
  w.resizable = w.maximizable = w.minimizable = w.closable = true;
  w.decorations = w.shadow = true;
  w.visible = w.focus = w.focusable = true;
  w.fullscreen = w.maximized = w.transparent = false;
  w.always_on_top = w.always_on_bottom = w.visible_on_all_workspaces = false;
  w.skip_taskbar = w.content_protected = false;
  w.drag_drop_enabled = true;
  w.use_https_scheme = w.incognito = w.zoom_hotkeys_enabled = w.browser_extensions_enabled = false;
  w.browser_accelerator_keys = w.allow_link_preview = w.general_autofill_enabled = true;
  return w;
}

// The "{}" in load_warning is a placeholder that icon_load_warning fills with the cause.
DefaultWindowIcon default_window_icon() {
  return DefaultWindowIcon{
      .resource_id = 32512,
      .size = 32,
      .file = "32x32.png",
      .load_warning = "failed to load the default window icon from the application icon resource: {}",
  };
}

}  // namespace

std::string icon_load_warning(const DefaultWindowIcon& icon, std::string_view cause) {
  std::string text = icon.load_warning;
  // Only the first "{}" is replaced, in a copy, so the template stays reusable and a "{}" inside
  // the cause is left as it is. A template without one comes back unchanged.
  if (const auto at = text.find("{}"); at != std::string::npos) text.replace(at, 2, cause);
  return text;
}

std::expected<Manifest, std::string> build_manifest(AssetTable assets, std::string_view version_text) {
  // Parsed before anything is built, so a malformed version fails at once with the parser's
  // message.
  auto version = parse_semver(version_text);
  if (!version) return std::unexpected(version.error());

  Manifest m;
  m.identity = Identity{
      .product_name = std::string(kProductName),
      .version_text = std::string(version_text),
      .version = std::move(*version),
      .authors = std::string(kAuthors),
      .package_name = std::string(kPackageName),
      .description = std::string(kPackageDescription),
      .identifier = std::string(kIdentifier),
  };
  m.frontend_dist = "../dist";
  m.dev_url = std::nullopt;
  m.windows.push_back(main_window());
  m.web = WebSettings{};
  m.window_icon = default_window_icon();
  // Last, the access data: which pages and windows may call the commands.
  auto access = build_access_table(kCloudHost);
  if (!access) return std::unexpected(access.error());
  m.access = std::move(*access);
  m.assets = std::move(assets);
  m.injected_scripts = {ScriptRole::GlobalPageApi, ScriptRole::StartWithSessionApi, ScriptRole::WindowStateApi};
  return m;
}

// The pointer leads into manifest.windows: it is null when no label is equal, and it dangles once
// the manifest is gone or the vector reallocates.
const WindowSettings* find_window(const Manifest& manifest, std::string_view label) {
  const auto it = std::ranges::find(manifest.windows, label, &WindowSettings::label);
  return it == manifest.windows.end() ? nullptr : &*it;
}

}  // namespace corvela::manifest

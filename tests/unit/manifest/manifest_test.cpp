#include "manifest/manifest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace corvela::manifest {
namespace {

using ::testing::ElementsAre;

const Manifest& built() {
  static const Manifest manifest = [] {
    auto m = build_manifest();
    if (!m) ADD_FAILURE() << m.error();
    return m.value_or(Manifest{});
  }();
  return manifest;
}

TEST(Manifest, Identity) {
  const Identity& id = built().identity;
  EXPECT_EQ(id.product_name, "Corvela Up+");
  EXPECT_EQ(id.version_text, "2.0.0");
  EXPECT_EQ(id.version, (SemVer{2, 0, 0, "", ""}));
  EXPECT_EQ(id.authors, "Corvela Up+");
  EXPECT_EQ(id.package_name, "corvela-up-plus-desktop");
  EXPECT_EQ(id.identifier, "com.corvela.upplus.ruzudev");
  EXPECT_TRUE(id.identifier.ends_with(".ruzudev"));
}

TEST(Manifest, DescriptionIsNinetyBytesOfPlainAscii) {
  const std::string& text = built().identity.description;
  EXPECT_EQ(text.size(), 90u);
  // Without accents: every byte printable ASCII, so no UTF-8 sequence can hide in it.
  EXPECT_TRUE(std::ranges::all_of(text, [](char c) { return c >= 0x20 && c < 0x7f; })) << text;
}

TEST(Manifest, AFailingVersionParseFailsTheBuild) {
  const auto m = build_manifest(embedded_assets(), "2.0");
  ASSERT_FALSE(m.has_value());
  EXPECT_EQ(m.error(), "versión \"2.0\" no válida: falta la versión de parche");
}

TEST(Manifest, OnlyWindowMain) {
  ASSERT_EQ(built().windows.size(), 1u);
  EXPECT_EQ(built().windows[0].label, "main");
  EXPECT_EQ(find_window(built(), "main"), &built().windows[0]);
  EXPECT_EQ(find_window(built(), "Main"), nullptr);
  EXPECT_EQ(find_window(built(), ""), nullptr);
}

TEST(Manifest, WindowMainSettings) {
  const WindowSettings* w = find_window(built(), "main");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->create);
  EXPECT_EQ(w->url, "index.html");
  // The launcher in manual mode takes the place of a page that keeps dying.
  EXPECT_EQ(w->recovery_url, "index.html?manual=1");
  EXPECT_EQ(w->title, "Corvela Up+ POS");
  EXPECT_EQ(w->inner_size, (LogicalSize{1366, 860}));
  EXPECT_EQ(w->min_inner_size, (LogicalSize{1024, 680}));
  EXPECT_EQ(w->max_inner_size, std::nullopt);
  EXPECT_EQ(w->x, std::nullopt);
  EXPECT_EQ(w->y, std::nullopt);

  struct Flag {
    const char* name;
    bool value;
    bool expected;
  };
  const Flag flags[] = {
      {"center", w->center, false},
      {"resizable", w->resizable, true},
      {"maximizable", w->maximizable, true},
      {"minimizable", w->minimizable, true},
      {"closable", w->closable, true},
      {"decorations", w->decorations, true},
      {"shadow", w->shadow, true},
      {"visible", w->visible, true},
      {"focus", w->focus, true},
      {"focusable", w->focusable, true},
      {"fullscreen", w->fullscreen, false},
      {"maximized", w->maximized, false},
      {"transparent", w->transparent, false},
      {"always_on_top", w->always_on_top, false},
      {"always_on_bottom", w->always_on_bottom, false},
      {"visible_on_all_workspaces", w->visible_on_all_workspaces, false},
      {"skip_taskbar", w->skip_taskbar, false},
      {"content_protected", w->content_protected, false},
      {"drag_drop_enabled", w->drag_drop_enabled, true},
      {"use_https_scheme", w->use_https_scheme, false},
      {"incognito", w->incognito, false},
      {"zoom_hotkeys_enabled", w->zoom_hotkeys_enabled, false},
      {"browser_extensions_enabled", w->browser_extensions_enabled, false},
      {"browser_accelerator_keys", w->browser_accelerator_keys, true},
      {"allow_link_preview", w->allow_link_preview, true},
      {"general_autofill_enabled", w->general_autofill_enabled, true},
  };
  for (const Flag& f : flags) EXPECT_EQ(f.value, f.expected) << f.name;

  // Left to the framework's defaults.
  EXPECT_EQ(w->devtools, std::nullopt);
  EXPECT_EQ(w->theme, std::nullopt);
  EXPECT_EQ(w->background_color, std::nullopt);
  EXPECT_EQ(w->background_throttling, std::nullopt);
  EXPECT_EQ(w->user_agent, std::nullopt);
  EXPECT_EQ(w->proxy_url, std::nullopt);
  EXPECT_EQ(w->data_directory, std::nullopt);
  EXPECT_EQ(w->data_store_identifier, std::nullopt);
  EXPECT_EQ(w->profile_name, std::nullopt);
}

TEST(Manifest, WebSettingsFrontendAndScripts) {
  const Manifest& m = built();
  EXPECT_TRUE(m.web.global_page_api);
  EXPECT_EQ(m.web.content_security_policy, std::nullopt);
  EXPECT_FALSE(m.web.freeze_prototype);
  EXPECT_FALSE(m.web.asset_protocol);
  EXPECT_EQ(m.web.pattern, Pattern::Plain);
  EXPECT_FALSE(m.web.tray_icon_configured);
  EXPECT_TRUE(m.web.service_config.empty());
  EXPECT_EQ(m.frontend_dist, "../dist");
  EXPECT_EQ(m.dev_url, std::nullopt);
  EXPECT_THAT(m.injected_scripts,
              ElementsAre(ScriptRole::GlobalPageApi, ScriptRole::StartWithSessionApi, ScriptRole::WindowStateApi));
  EXPECT_TRUE(m.assets.global_csp_hashes.empty());
  EXPECT_TRUE(m.assets.page_csp_hashes.empty());
}

TEST(Manifest, DefaultWindowIcon) {
  const DefaultWindowIcon& icon = built().window_icon;
  EXPECT_EQ(icon.resource_id, 32512);
  EXPECT_EQ(icon.size, 32u);
  EXPECT_EQ(icon.file, "32x32.png");
  EXPECT_EQ(icon_load_warning(icon, "resource not found"),
            "failed to load the default window icon from the application icon resource: resource not found");
  // A cause that itself holds "{}" is not expanded again.
  EXPECT_EQ(icon_load_warning(icon, "{}"),
            "failed to load the default window icon from the application icon resource: {}");
}

}  // namespace
}  // namespace corvela::manifest

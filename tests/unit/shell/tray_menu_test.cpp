// The tray as setup_tray builds it: the menu's entries, the icon's settings, the "autostart" mark, the
// entry kept for set_autostart_enabled, and a failed build ending the hook.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <variant>

#include "shell/autostart_check_item.h"
#include "shell/autostart_commands.h"
#include "shell/tray_fixture.h"

namespace corvela::shell {
namespace {

using framework::CheckItem;
using framework::MenuEntry;
using framework::MenuItem;

// Flattens a menu entry to three strings, so a whole menu can be compared in one matcher. Marks,
// enabled flags and accelerators are not part of it; a change in those shows up in other tests.
struct Shown {
  std::string kind;  // "item", "check" or "separator"
  std::string id;
  std::string text;
  bool operator==(const Shown&) const = default;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the namespace of
// Shown. Without it a mismatch would print the raw bytes of the struct.
void PrintTo(const Shown& s, std::ostream* os) { *os << s.kind << " " << s.id << " \"" << s.text << "\""; }

// An entry that is neither an item nor a check falls through to "separator". A new alternative in
// MenuEntry would therefore be reported as a separator until it gets its own branch here.
Shown shown(const MenuEntry& entry) {
  if (const auto* item = std::get_if<MenuItem>(&entry)) return {"item", item->id, item->text};
  if (const auto* check = std::get_if<std::shared_ptr<CheckItem>>(&entry)) {
    return {"check", (*check)->id(), (*check)->text()};
  }
  return {"separator", "", ""};
}

using TrayMenu = test::TrayFixture;

TEST_F(TrayMenu, HoldsTheSevenEntriesInOrderWithTheirTexts) {
  auto& tray = set_up();
  // ASSERT, because the loop below dereferences the menu.
  ASSERT_TRUE(tray.menu);
  std::vector<Shown> entries;
  for (const MenuEntry& entry : tray.menu->entries) entries.push_back(shown(entry));
  // The texts are UTF-8 bytes written as hex escapes. Such an escape runs on for as long as hex
  // digits follow, so a text whose next letter is a to f needs its literal split in two.
  EXPECT_THAT(entries,
              ::testing::ElementsAre(Shown{"item", "open", "Abrir C\xC3\xB3rvela Up+ POS"},
                                     Shown{"item", "reload", "Recargar pantalla"},
                                     Shown{"item", "fullscreen", "Pantalla completa (F11)"},
                                     Shown{"check", "autostart", "Iniciar autom\xC3\xA1ticamente con Windows"},
                                     Shown{"item", "launcher", "Cambiar servidor (Nube / LAN)"},
                                     Shown{"separator", "", ""}, Shown{"item", "quit", "Salir completamente"}));
}

TEST_F(TrayMenu, EveryEntryIsEnabledWithoutAnAccelerator) {
  // "(F11)" is text only: a key bound to the entry would make F11 do something.
  auto& tray = set_up();
  // The separator matches neither branch and is passed over, having no enabled flag or key to
  // check.
  for (const MenuEntry& entry : tray.menu->entries) {
    if (const auto* item = std::get_if<MenuItem>(&entry)) {
      EXPECT_TRUE(item->enabled) << item->id;
      EXPECT_FALSE(item->accelerator) << item->id;
    } else if (const auto* check = std::get_if<std::shared_ptr<CheckItem>>(&entry)) {
      EXPECT_TRUE((*check)->enabled());
      EXPECT_FALSE((*check)->accelerator());
    }
  }
}

TEST_F(TrayMenu, TheIconShowsTheWindowIconTheTooltipAndTheMenuOnTheRightButtonOnly) {
  auto& tray = set_up();
  EXPECT_EQ(tray.tooltip, "C\xC3\xB3rvela Up+ POS");
  EXPECT_EQ(tray.image, framework::TrayImage::DefaultWindowIcon);
  EXPECT_FALSE(tray.show_menu_on_left_click);
  // The two handlers are checked for being set; calling them is left out here.
  EXPECT_TRUE(tray.on_menu_event);
  EXPECT_TRUE(tray.on_icon_event);
}

TEST_F(TrayMenu, BuildingTheMenuTouchesNoWindowAndChangesNoRegistration) {
  set_up();
  EXPECT_THAT(window->calls, ::testing::IsEmpty());
  // ElementsAre compares the full list: a second query, or a call that changes the registration,
  // would fail the test.
  EXPECT_THAT(asked, ::testing::ElementsAre("is_enabled"));
}

// A query that fails gives an unmarked entry, just like "not registered", and the tray is still
// built.
TEST_F(TrayMenu, TheAutostartMarkShowsTheRegistrationWhenTheMenuIsBuilt) {
  struct Case {
    const char* name;
    std::expected<bool, std::string> answer;
    bool checked;
  };
  const Case cases[] = {
      {"registered", true, true},
      {"not registered", false, false},
      {"query failed", std::unexpected(std::string("Acceso denegado.")), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new handle for each case, so that one case's service and tray do not reach the next.
    test::FakeAppHandle fresh;
    auto service = std::make_shared<services::Autostart>();
    service->is_enabled = [&c] { return c.answer; };
    // The service goes into the state before setup_tray, which reads the mark while it builds the
    // menu.
    fresh.state().manage(service);
    ASSERT_TRUE(setup_tray(fresh));
    // back() on an empty list is undefined, hence ASSERT.
    ASSERT_EQ(fresh.trays.size(), 1u);
    EXPECT_EQ(autostart_item(fresh.trays.back())->checked(), c.checked);
  }
}

TEST_F(TrayMenu, SetAutostartEnabledFromAPageMarksTheMenusEntry) {
  auto& tray = set_up();
  // Fetched once, before the commands run, so the checks below look at the entry the menu was
  // built with.
  const auto item = autostart_item(tray);
  ASSERT_TRUE(app.state().get<AutostartCheckItem>());
  // The command answers with the new state: true after switching on, false after switching off.
  // The mark has to follow in both directions.
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  EXPECT_TRUE(item->checked());
  EXPECT_EQ(set_autostart_enabled(app, false), false);
  EXPECT_FALSE(item->checked());
}

TEST_F(TrayMenu, AFailedTrayIconEndsTheHookWithItsError) {
  // Set before setup_tray, so that creating the icon is the step that fails.
  app.tray_failure = "no se pudo crear el icono de la bandeja";
  const framework::Status status = setup_tray(app);
  // error() may be read only when the status holds no value, so this check has to stop the test.
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "no se pudo crear el icono de la bandeja");
  EXPECT_TRUE(app.trays.empty());
}

TEST_F(TrayMenu, AnApplicationWithoutATrayEndsTheHook) {
  // The program never runs without its tray: a handle that cannot make one fails the start.
  struct NoTray final : framework::AppHandle {
    // The state stays empty, without even an Autostart service, and setup_tray still has to end
    // with the tray's error.
    framework::ManagedState managed;
    framework::ManagedState& state() override { return managed; }
    std::shared_ptr<framework::Window> window(std::string_view) override { return nullptr; }
    void request_exit(int) override {}
  } bare;
  const framework::Status status = setup_tray(bare);
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error(), "this application has no tray");
}

// The builders of the framework's menus refuse what a handler could not tell apart.
TEST(TrayMenuBuilders, RefuseEntriesWithoutAnIdAndEmptyAccelerators) {
  // An empty id is refused for items and checks alike. For the accelerator, nullopt means none and
  // is accepted, while an engaged but empty string is refused. An empty text on a disabled entry
  // is accepted.
  EXPECT_FALSE(framework::menu_item("", "Abrir", true, std::nullopt));
  EXPECT_FALSE(framework::check_item("", "Marca", true, false, std::nullopt));
  EXPECT_FALSE(framework::menu_item("open", "Abrir", true, std::string()));
  EXPECT_TRUE(framework::menu_item("open", "Abrir", true, std::string("Ctrl+O")));
  EXPECT_TRUE(framework::menu_item("open", "", false, std::nullopt));
}

TEST(TrayMenuBuilders, AMenuRefusesTwoEntriesWithOneIdButTakesSeveralSeparators) {
  auto open = framework::menu_item("open", "Abrir", true, std::nullopt);
  // Same id as the item above but another kind of entry: ids are compared across kinds.
  auto check = framework::check_item("open", "Abrir", true, false, std::nullopt);
  auto separator = framework::predefined_separator();
  ASSERT_TRUE(open && check && separator);
  auto twice = framework::menu({*open, *separator, *check});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error(), "the menu has two entries with the id open");
  // The separator appears twice in this list, and both copies are kept and counted.
  auto fine = framework::menu({*open, *separator, *separator});
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->entries.size(), 3u);
}

TEST(TrayMenuBuilders, ACheckItemKeepsItsMarkWhenTheMenuCannotShowIt) {
  auto item = framework::check_item("autostart", "Marca", true, false, std::nullopt);
  ASSERT_TRUE(item);
  std::vector<bool> shown_marks;
  // Starts out as success. The callback captures it by reference, so changing it later changes
  // what the menu answers.
  framework::Status answer;
  (*item)->attach([&](bool checked) {
    // Recorded before answering, so a refused mark is in the list too.
    shown_marks.push_back(checked);
    return answer;
  });
  EXPECT_TRUE((*item)->set_checked(true));
  EXPECT_TRUE((*item)->checked());
  answer = std::unexpected(std::string("menu gone"));
  EXPECT_FALSE((*item)->set_checked(false));
  // The refused change leaves the old mark: the callback was asked for true and then false, yet
  // checked() is still true.
  EXPECT_TRUE((*item)->checked());
  EXPECT_THAT(shown_marks, ::testing::ElementsAre(true, false));
}

}  // namespace
}  // namespace corvela::shell

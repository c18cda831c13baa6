// What the tray's handlers do, driven through the handlers that setup_tray gave the tray icon: each menu
// entry, the "autostart" settle rules, the icon's events, and a second start.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/close_to_tray.h"
#include "shell/tray_fixture.h"

namespace corvela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Event = framework::TrayIconEvent;
using Calls = std::vector<std::string>;

const Calls kToFront = {"show", "unminimize", "set_focus"};

struct TrayHandlers : test::TrayFixture {
  framework::TraySettings* tray = nullptr;
  void SetUp() override {
    tray = &set_up();
    asked.clear();
  }
  void choose(const std::string& id) { tray->on_menu_event(framework::MenuEvent{id}); }
  void icon(Event event) { tray->on_icon_event(event); }
};

Calls joined(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(TrayHandlers, WindowEntriesOnAHiddenMinimizedWindow) {
  struct Case {
    const char* id;
    bool fullscreen_before;
    Calls calls;
    bool visible_after;
    bool fullscreen_after;
  };
  const Case cases[] = {
      {"open", false, kToFront, true, false},
      // The page reloads where it is; a hidden window stays hidden.
      {"reload", false, {"eval(window.location.reload())"}, false, false},
      {"fullscreen", false, joined(kToFront, {"is_fullscreen", "set_fullscreen(true)"}), true, true},
      {"fullscreen", true, joined(kToFront, {"is_fullscreen", "set_fullscreen(false)"}), true, false},
      {"launcher", false, joined({"navigate(ruzudev://localhost/index.html?manual=1)"}, kToFront), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + (c.fullscreen_before ? " (in full screen)" : ""));
    window->calls.clear();
    window->visible = false;
    window->minimized = true;
    window->focused = false;
    window->fullscreen = c.fullscreen_before;
    choose(c.id);
    EXPECT_EQ(window->calls, c.calls);
    EXPECT_EQ(window->visible, c.visible_after);
    EXPECT_EQ(window->fullscreen, c.fullscreen_after);
    EXPECT_EQ(window->minimized, !c.visible_after);
    EXPECT_THAT(app.exit_requests, IsEmpty());
    EXPECT_THAT(asked, IsEmpty());
  }
}

TEST_F(TrayHandlers, FullscreenChosenTwiceReturnsToTheFormerState) {
  choose("fullscreen");
  EXPECT_TRUE(window->fullscreen);
  choose("fullscreen");
  EXPECT_FALSE(window->fullscreen);
}

TEST_F(TrayHandlers, AFailedStepDoesNotStopTheNext) {
  window->visible = false;
  window->fail("show", "sin ventana nativa");
  window->fail("unminimize", "sin ventana nativa");
  window->fail("navigate", "la vista web no responde");
  choose("launcher");
  EXPECT_EQ(window->calls, joined({"navigate(ruzudev://localhost/index.html?manual=1)"}, kToFront));
  EXPECT_TRUE(window->focused);

  window->calls.clear();
  choose("open");
  EXPECT_EQ(window->calls, kToFront);

  window->calls.clear();
  window->fail("set_fullscreen", "no se puede");
  choose("fullscreen");
  EXPECT_EQ(window->calls, joined(kToFront, {"is_fullscreen", "set_fullscreen(true)"}));
  EXPECT_FALSE(window->fullscreen);
}

TEST_F(TrayHandlers, FullscreenLeavesTheWindowAloneWhenItsStateCannotBeRead) {
  window->fail("is_fullscreen", "estado desconocido");
  choose("fullscreen");
  EXPECT_EQ(window->calls, joined(kToFront, {"is_fullscreen"}));
  EXPECT_FALSE(window->fullscreen);
}

TEST_F(TrayHandlers, ReloadTellsNothingWhenThePageCannotRun) {
  window->fail("eval", "la página no responde");
  choose("reload");
  EXPECT_EQ(window->calls, Calls{"eval(window.location.reload())"});
}

TEST_F(TrayHandlers, WithoutWindowMainTheWindowEntriesDoNothing) {
  app.remove_window("main");
  for (const char* id : {"open", "reload", "fullscreen", "launcher"}) {
    SCOPED_TRACE(id);
    app.window_lookups.clear();
    choose(id);
    EXPECT_THAT(app.window_lookups, ElementsAre("main"));
  }
  EXPECT_THAT(window->calls, IsEmpty());
  EXPECT_THAT(app.exit_requests, IsEmpty());
}

TEST_F(TrayHandlers, UnknownIdsAreIgnored) {
  for (const char* id : {"", "Open", "open ", "quit\n", "quitx", "q", "salir", "autostart2"}) {
    SCOPED_TRACE(id);
    choose(id);
  }
  EXPECT_THAT(window->calls, IsEmpty());
  EXPECT_THAT(asked, IsEmpty());
  EXPECT_THAT(app.exit_requests, IsEmpty());
  EXPECT_FALSE(quit_flag->value.load());
}

TEST_F(TrayHandlers, QuitSetsTheFlagBeforeAskingForStatusZero) {
  std::vector<bool> flag_at_exit;
  app.on_exit_request = [&](int) { flag_at_exit.push_back(quit_flag->value.load()); };
  choose("quit");
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
  EXPECT_THAT(flag_at_exit, ElementsAre(true));
  // No hiding on the way out, and the close that the exit brings goes through.
  EXPECT_THAT(window->calls, IsEmpty());
  bool cancelled = false;
  framework::WindowEvent close{framework::WindowEvent::Kind::CloseRequested, {}, {}, [&] { cancelled = true; }};
  handle_window_event(*window, close, app);
  EXPECT_FALSE(cancelled);
  EXPECT_TRUE(window->visible);
}

// "autostart": flip what the service says, then let the mark show what it says afterwards.
TEST_F(TrayHandlers, AutostartSettlesTheMarkOnTheServicesAnswer) {
  const std::expected<bool, std::string> fails = std::unexpected(std::string("Acceso denegado."));
  const std::expected<void, std::string> change_fails = std::unexpected(std::string("Acceso denegado."));
  struct Case {
    const char* name;
    bool registered;
    std::vector<std::expected<bool, std::string>> answers;  // is_enabled's first answers
    std::expected<void, std::string> change;
    Calls asked;
    bool mark;
  };
  const Case cases[] = {
      {"unregistered: registers", false, {}, {}, {"is_enabled", "enable", "is_enabled"}, true},
      {"registered: unregisters", true, {}, {}, {"is_enabled", "disable", "is_enabled"}, false},
      {"registering fails: the mark goes back", false, {}, change_fails, {"is_enabled", "enable"}, false},
      {"unregistering fails: the mark goes back", true, {}, change_fails, {"is_enabled", "disable"}, true},
      {"the first query fails: tries to register", true, {fails}, {}, {"is_enabled", "enable", "is_enabled"}, true},
      {"the first query and registering fail", false, {fails}, change_fails, {"is_enabled", "enable"}, false},
      {"registered, but the query after fails: the opposite",
       false,
       {false, fails},
       {},
       {"is_enabled", "enable", "is_enabled"},
       true},
      {"unregistered, but the query after fails: the opposite",
       true,
       {true, fails},
       {},
       {"is_enabled", "disable", "is_enabled"},
       false},
      {"switched off in the session: the service's answer",
       false,
       {false, false},
       {},
       {"is_enabled", "enable", "is_enabled"},
       false},
  };
  const auto item = autostart_item(*tray);
  ASSERT_TRUE(item);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    registered = c.registered;
    answers.assign(c.answers.begin(), c.answers.end());
    change = c.change;
    asked.clear();
    // Whatever the menu made of the mark on the click, the handler settles it.
    item->mark_changed(!c.mark);
    choose("autostart");
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(item->checked(), c.mark);
  }
  EXPECT_THAT(window->calls, IsEmpty());
}

TEST_F(TrayHandlers, AutostartIgnoresAMarkThatCannotBeShown) {
  const auto item = autostart_item(*tray);
  item->attach([](bool) -> framework::Status { return std::unexpected(std::string("menu gone")); });
  choose("autostart");
  EXPECT_THAT(asked, ElementsAre("is_enabled", "enable", "is_enabled"));
  EXPECT_TRUE(registered);
  EXPECT_THAT(app.exit_requests, IsEmpty());
}

TEST_F(TrayHandlers, OnlyTheLeftButtonReleasedOverTheIconShowsTheWindow) {
  struct Case {
    const char* name;
    Event::Kind kind;
    Event::Button button;
    Event::ButtonState state;
    bool shows;
  };
  const Case cases[] = {
      {"left up", Event::Kind::Click, Event::Button::Left, Event::ButtonState::Up, true},
      {"left down", Event::Kind::Click, Event::Button::Left, Event::ButtonState::Down, false},
      {"right up", Event::Kind::Click, Event::Button::Right, Event::ButtonState::Up, false},
      {"right down", Event::Kind::Click, Event::Button::Right, Event::ButtonState::Down, false},
      {"middle up", Event::Kind::Click, Event::Button::Middle, Event::ButtonState::Up, false},
      {"double click", Event::Kind::DoubleClick, Event::Button::Left, Event::ButtonState::Up, false},
      {"enter", Event::Kind::Enter, Event::Button::Left, Event::ButtonState::Up, false},
      {"move", Event::Kind::Move, Event::Button::Left, Event::ButtonState::Up, false},
      {"leave", Event::Kind::Leave, Event::Button::Left, Event::ButtonState::Up, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    window->calls.clear();
    window->visible = false;
    window->minimized = true;
    icon(Event{c.kind, c.button, c.state, "tray-1", {1890, 1060}, {{1880, 1050}, {22, 22}}});
    EXPECT_EQ(window->calls, c.shows ? kToFront : Calls{});
    EXPECT_EQ(window->visible, c.shows);
  }
  EXPECT_THAT(app.exit_requests, IsEmpty());
}

TEST_F(TrayHandlers, TheLeftClickWithoutWindowMainDoesNothing) {
  app.remove_window("main");
  icon(Event{Event::Kind::Click, Event::Button::Left, Event::ButtonState::Up, "tray-1", {}, {}});
  EXPECT_THAT(window->calls, IsEmpty());
}

TEST_F(TrayHandlers, ASecondStartBringsTheWindowToTheFrontAndChangesNothingElse) {
  window->visible = false;
  window->minimized = true;
  window->fullscreen = true;
  on_second_instance(app, {"/usr/bin/corvela-up-plus-desktop", "--autostart", "https://otro.example/"}, "/tmp");
  EXPECT_EQ(window->calls, kToFront);
  EXPECT_TRUE(window->visible);
  EXPECT_FALSE(window->minimized);
  EXPECT_TRUE(window->focused);
  EXPECT_TRUE(window->fullscreen);
  EXPECT_THAT(window->navigations, IsEmpty());

  app.remove_window("main");
  window->calls.clear();
  on_second_instance(app, {}, "");
  EXPECT_THAT(window->calls, IsEmpty());
}

}  // namespace
}  // namespace corvela::shell

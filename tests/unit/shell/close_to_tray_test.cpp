#include "shell/close_to_tray.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/app_quit_flag.h"
#include "shell/window_commands.h"
#include "support/fake_window.h"

namespace corvela::shell {
namespace {

using framework::WindowEvent;
using test::FakeAppHandle;
using test::FakeWindow;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// One application with its quit flag, one window, and an event that counts its cancellations.
struct CloseFixture : ::testing::Test {
  FakeAppHandle app;
  std::shared_ptr<AppQuitFlag> flag = std::make_shared<AppQuitFlag>();
  FakeWindow window;
  int cancelled = 0;

  CloseFixture() { app.state().manage(flag); }

  WindowEvent event(WindowEvent::Kind kind) {
    WindowEvent e;
    e.kind = kind;
    e.cancel_close = [this] { ++cancelled; };
    return e;
  }
};

TEST_F(CloseFixture, CloseWhileRunningIsCancelledAndHides) {
  auto e = event(WindowEvent::Kind::CloseRequested);
  handle_window_event(window, e, app);
  EXPECT_EQ(cancelled, 1);
  EXPECT_FALSE(window.visible);
  EXPECT_THAT(window.calls, ElementsAre("hide"));
  EXPECT_FALSE(flag->value.load());
  EXPECT_THAT(app.exit_requests, IsEmpty());
}

TEST_F(CloseFixture, CloseIsStillCancelledWhenHidingFails) {
  window.fail("hide", "sin ventana nativa");
  auto e = event(WindowEvent::Kind::CloseRequested);
  handle_window_event(window, e, app);
  EXPECT_EQ(cancelled, 1);
  EXPECT_THAT(window.calls, ElementsAre("hide"));
}

TEST_F(CloseFixture, CloseProceedsOnceTheFlagIsSet) {
  flag->value.store(true);
  auto e = event(WindowEvent::Kind::CloseRequested);
  handle_window_event(window, e, app);
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(window.visible);
  EXPECT_THAT(window.calls, IsEmpty());
}

TEST_F(CloseFixture, CloseDuringTheExitOfExitRuzudevAppIsNotTurnedIntoHiding) {
  exit_ruzudev_app(app);
  auto e = event(WindowEvent::Kind::CloseRequested);
  handle_window_event(window, e, app);
  EXPECT_EQ(cancelled, 0);
  EXPECT_THAT(window.calls, IsEmpty());
}

TEST_F(CloseFixture, EveryOtherEventIsIgnored) {
  for (const auto kind : {WindowEvent::Kind::Moved, WindowEvent::Kind::Resized, WindowEvent::Kind::Focused,
                          WindowEvent::Kind::Unfocused, WindowEvent::Kind::Destroyed, WindowEvent::Kind::Other}) {
    auto e = event(kind);
    handle_window_event(window, e, app);
  }
  EXPECT_EQ(cancelled, 0);
  EXPECT_TRUE(window.visible);
  EXPECT_THAT(window.calls, IsEmpty());
}

TEST_F(CloseFixture, EachCloseWhileRunningHidesAgain) {
  for (int i = 0; i < 3; ++i) {
    auto e = event(WindowEvent::Kind::CloseRequested);
    handle_window_event(window, e, app);
    window.visible = true;  // brought back from the tray in between
  }
  EXPECT_EQ(cancelled, 3);
  EXPECT_THAT(window.calls, ElementsAre("hide", "hide", "hide"));
}

}  // namespace
}  // namespace corvela::shell

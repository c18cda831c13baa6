/*
 * Runs hide_to_tray, toggle_fullscreen and exit_ruzudev_app against a fake window and a fake
 * application that record what is asked of them and can be told to fail one operation. Where a
 * test compares the call list, it compares it whole, so an extra call fails it just as a missing
 * one does. A toggle first reads the fullscreen state and then sets the opposite, so the list also
 * shows at which step a failure ended it. For the exit, a callback samples the quit flag at the
 * moment of the request, because the order of the two steps matters.
 */
#include "shell/window_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/app_quit_flag.h"
#include "support/fake_window.h"

namespace corvela::shell {
namespace {

using test::FakeAppHandle;
using test::FakeWindow;
using ::testing::ElementsAre;

TEST(HideToTray, HidesTheWindowAndAnswersTrue) {
  FakeWindow window;
  const auto result = hide_to_tray(window);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(*result);
  EXPECT_FALSE(window.visible);
  // Hidden, not minimised, and nothing else asked of the window.
  EXPECT_FALSE(window.minimized);
  EXPECT_THAT(window.calls, ElementsAre("hide"));
}

TEST(HideToTray, FailureCarriesTheFrameworkDescription) {
  FakeWindow window;
  // From here on "hide" fails with this text, which must come back unchanged after the command's
  // own prefix.
  window.fail("hide", "la ventana ya no existe");
  const auto result = hide_to_tray(window);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No se pudo minimizar a la bandeja del sistema: la ventana ya no existe");
  EXPECT_TRUE(window.visible);
}

TEST(ToggleFullscreen, TwiceAnswersTrueThenFalseAndRestoresTheWindow) {
  FakeWindow window;
  window.visible = false;  // hidden or not, the command neither shows nor focuses the window

  const auto first = toggle_fullscreen(window);
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(*first);
  EXPECT_TRUE(window.fullscreen);

  const auto second = toggle_fullscreen(window);
  ASSERT_TRUE(second.has_value());
  EXPECT_FALSE(*second);
  EXPECT_FALSE(window.fullscreen);

  EXPECT_FALSE(window.visible);
  EXPECT_THAT(window.calls,
              ElementsAre("is_fullscreen", "set_fullscreen(true)", "is_fullscreen", "set_fullscreen(false)"));
}

// One failing toggle. The starting state picks the direction: from false the command asks for
// set_fullscreen(true), from true for set_fullscreen(false).
struct ToggleFailure {
  const char* name;
  const char* failing_op;
  bool initially_fullscreen;
  std::vector<std::string> expected_calls;
  const char* expected_message;
};

class ToggleFullscreenFailure : public ::testing::TestWithParam<ToggleFailure> {};

TEST_P(ToggleFullscreenFailure, RejectsWithItsMessage) {
  const ToggleFailure& c = GetParam();
  FakeWindow window;
  // Set directly on the fake, so it adds no entry to the calls compared below.
  window.fullscreen = c.initially_fullscreen;
  window.fail(c.failing_op, "error del sistema 5");

  const auto result = toggle_fullscreen(window);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), c.expected_message);
  EXPECT_EQ(window.calls, c.expected_calls);
  // Whichever step failed, the window keeps the state it started in.
  EXPECT_EQ(window.fullscreen, c.initially_fullscreen);
}

// The last argument turns the name field into the test's name, so it has to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Cases, ToggleFullscreenFailure,
                         ::testing::Values(
                             // A failed query changes nothing: set_fullscreen is never asked.
                             ToggleFailure{"QueryFails",
                                           "is_fullscreen",
                                           false,
                                           {"is_fullscreen"},
                                           "No se pudo leer el estado de pantalla completa: error del sistema 5"},
                             ToggleFailure{"SetOnFails",
                                           "set_fullscreen",
                                           false,
                                           {"is_fullscreen", "set_fullscreen(true)"},
                                           "No se pudo cambiar el modo pantalla completa: error del sistema 5"},
                             ToggleFailure{"SetOffFails",
                                           "set_fullscreen",
                                           true,
                                           {"is_fullscreen", "set_fullscreen(false)"},
                                           "No se pudo cambiar el modo pantalla completa: error del sistema 5"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExitRuzudevApp, SetsTheQuitFlagBeforeAskingForExitZero) {
  FakeAppHandle app;
  const auto flag = std::make_shared<AppQuitFlag>();
  app.state().manage(flag);
  std::vector<bool> flag_when_asked;
  // Reads the flag while the exit is being requested. The check after the call could not tell
  // whether the flag was set before or after it.
  app.on_exit_request = [&](int) { flag_when_asked.push_back(flag->value.load()); };

  exit_ruzudev_app(app);

  EXPECT_TRUE(flag->value.load());
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
  EXPECT_THAT(flag_when_asked, ElementsAre(true));
}

TEST(ExitRuzudevApp, CalledAgainTheFlagStaysSet) {
  FakeAppHandle app;
  const auto flag = std::make_shared<AppQuitFlag>();
  app.state().manage(flag);
  exit_ruzudev_app(app);
  exit_ruzudev_app(app);
  EXPECT_TRUE(flag->value.load());
  // The second call is not swallowed: it asks for the exit again, with code 0.
  EXPECT_THAT(app.exit_requests, ElementsAre(0, 0));
}

TEST(ExitRuzudevApp, WithoutARegisteredFlagStillAsksForExit) {
  FakeAppHandle app;
  // Nothing is put into the state here, so the command finds no flag to set and must still go on
  // to the request.
  exit_ruzudev_app(app);
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
}

}  // namespace
}  // namespace corvela::shell

#include "shell/autostart_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

#include "services/autostart.h"
#include "shell/autostart_check_item.h"
#include "support/fake_window.h"

namespace corvela::shell {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A start-with-session service whose answers each test chooses, recording what it was asked.
struct AutostartCommands : ::testing::Test {
  test::FakeAppHandle app;
  std::vector<std::string> asked;
  std::vector<bool> marks;
  std::expected<bool, std::string> state = false;  // what is_enabled answers
  std::expected<void, std::string> change;         // what enable and disable answer
  std::optional<bool> state_after_change;          // is_enabled's answer once a change went through

  AutostartCommands() {
    auto service = std::make_shared<services::Autostart>();
    service->is_enabled = [this]() -> std::expected<bool, std::string> {
      asked.push_back("is_enabled");
      return state;
    };
    service->enable = [this] { return changed("enable"); };
    service->disable = [this] { return changed("disable"); };
    app.state().manage(service);
  }
  std::expected<void, std::string> changed(const char* what) {
    asked.push_back(what);
    if (change && state_after_change) state = *state_after_change;
    return change;
  }
  void add_check_item(framework::Status answer = {}) {
    auto item = std::make_shared<AutostartCheckItem>();
    item->set_checked = [this, answer](bool checked) {
      marks.push_back(checked);
      return answer;
    };
    app.state().manage(item);
  }
};

TEST_F(AutostartCommands, GetAnswersTheServiceOrItsFailure) {
  state = true;
  EXPECT_EQ(get_autostart_enabled(app), true);
  state = std::unexpected("Acceso denegado.");
  auto failed = get_autostart_enabled(app);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "No se pudo consultar el inicio automático: Acceso denegado.");
}

TEST_F(AutostartCommands, SetChangesVerifiesAndMarksTheTrayEntry) {
  add_check_item();
  state_after_change = true;
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  state_after_change = false;
  EXPECT_EQ(set_autostart_enabled(app, false), false);
  EXPECT_THAT(asked, ElementsAre("enable", "is_enabled", "disable", "is_enabled"));
  EXPECT_THAT(marks, ElementsAre(true, false));
}

TEST_F(AutostartCommands, SetAnswersTheVerifiedStateNotTheRequestedOne) {
  // Registered, but switched off in the session's settings: the service says false after enabling.
  add_check_item();
  state_after_change = false;
  EXPECT_EQ(set_autostart_enabled(app, true), false);
  EXPECT_THAT(marks, ElementsAre(false));
}

TEST_F(AutostartCommands, FailuresCarryTheirMessageAndLeaveTheMarkAlone) {
  struct Case {
    bool enabled;
    bool change_fails;
    bool verify_fails;
    std::string message;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {true, true, false, "No se pudo activar el inicio automático: Acceso denegado.", {"enable"}},
      {false, true, false, "No se pudo desactivar el inicio automático: Acceso denegado.", {"disable"}},
      {true, false, true, "No se pudo verificar el inicio automático: Acceso denegado.", {"enable", "is_enabled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    asked.clear();
    marks.clear();
    add_check_item();
    change = c.change_fails ? std::expected<void, std::string>(std::unexpected("Acceso denegado."))
                            : std::expected<void, std::string>();
    state = c.verify_fails ? std::expected<bool, std::string>(std::unexpected("Acceso denegado.")) : true;
    auto outcome = set_autostart_enabled(app, c.enabled);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.message);
    EXPECT_EQ(asked, c.asked);
    EXPECT_THAT(marks, IsEmpty());
  }
}

TEST_F(AutostartCommands, WorksWithoutACheckItemAndIgnoresAFailingMark) {
  state_after_change = true;
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  add_check_item(std::unexpected("sin menú"));
  EXPECT_EQ(set_autostart_enabled(app, true), true);
  EXPECT_THAT(marks, ElementsAre(true));
}

TEST(AutostartCommandsWithoutService, AnswerWithAMessage) {
  test::FakeAppHandle app;
  auto got = get_autostart_enabled(app);
  ASSERT_FALSE(got);
  EXPECT_THAT(got.error(), ::testing::StartsWith("No se pudo consultar el inicio automático: "));
  auto set = set_autostart_enabled(app, false);
  ASSERT_FALSE(set);
  EXPECT_THAT(set.error(), ::testing::StartsWith("No se pudo desactivar el inicio automático: "));
}

}  // namespace
}  // namespace corvela::shell

#pragma once
// What the tray tests share: an application with window `main` and a start-with-session service whose
// answers each test scripts, and the tray that setup_tray built on it.

#include <gtest/gtest.h>

#include <deque>
#include <expected>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/tray.h"
#include "services/autostart.h"
#include "shell/app_quit_flag.h"
#include "shell/tray.h"
#include "support/fake_window.h"

namespace corvela::test {

struct TrayFixture : ::testing::Test {
  FakeAppHandle app;
  std::shared_ptr<FakeWindow> window = std::make_shared<FakeWindow>("main");
  std::shared_ptr<shell::AppQuitFlag> quit_flag = std::make_shared<shell::AppQuitFlag>();

  // The service: is_enabled answers from `answers` while there are any, then `registered`; enable and
  // disable answer `change` and, when it is a success, set `registered`.
  bool registered = false;
  std::deque<std::expected<bool, std::string>> answers;
  std::expected<void, std::string> change;
  std::vector<std::string> asked;

  TrayFixture() {
    app.add_window(window);
    app.state().manage(quit_flag);
    auto service = std::make_shared<services::Autostart>();
    service->is_enabled = [this]() -> std::expected<bool, std::string> {
      asked.push_back("is_enabled");
      if (answers.empty()) return registered;
      auto answer = answers.front();
      answers.pop_front();
      return answer;
    };
    service->enable = [this] { return changed("enable", true); };
    service->disable = [this] { return changed("disable", false); };
    app.state().manage(service);
  }

  std::expected<void, std::string> changed(const char* what, bool now) {
    asked.push_back(what);
    if (change) registered = now;
    return change;
  }

  // Runs the setup hook, which must succeed, and gives the tray's settings.
  framework::TraySettings& set_up() {
    const framework::Status status = shell::setup_tray(app);
    EXPECT_TRUE(status) << (status ? "" : status.error());
    EXPECT_EQ(app.trays.size(), 1u);
    if (app.trays.empty()) throw std::runtime_error("no tray was created");
    return app.trays.back();
  }

  // The menu's "autostart" entry.
  std::shared_ptr<framework::CheckItem> autostart_item(framework::TraySettings& tray) {
    for (auto& entry : tray.menu->entries) {
      if (auto* item = std::get_if<std::shared_ptr<framework::CheckItem>>(&entry)) return *item;
    }
    return nullptr;
  }
};

}  // namespace corvela::test

// Every start-up test runs the program's real services: give the whole test program a private
// configuration, machine configuration and runtime folder, so no test reads or writes the user's
// window state or autostart entries and tests run side by side never see each other as a running instance.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/temp_env.h"

namespace {

class IsolatedFolders final : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = std::make_unique<corvela::test::TempFolder>("corvela-app-");
    for (const char* name : {"config", "machine", "runtime"}) std::filesystem::create_directories(*root_ / name);
    corvela::test::set_environment("XDG_CONFIG_HOME", (*root_ / "config").string());
    corvela::test::set_environment("XDG_CONFIG_DIRS", (*root_ / "machine").string());
    corvela::test::set_environment("XDG_RUNTIME_DIR", (*root_ / "runtime").string());
  }
  void TearDown() override { root_.reset(); }

 private:
  std::unique_ptr<corvela::test::TempFolder> root_;
};

const auto* const kIsolatedFolders = ::testing::AddGlobalTestEnvironment(new IsolatedFolders);

}  // namespace

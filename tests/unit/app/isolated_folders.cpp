// Every start-up test runs the program's real services: give the whole test program a private
// configuration, machine configuration and runtime folder, so no test reads or writes the user's
// window state or autostart entries and tests run side by side never see each other as a running instance.

#include <stdlib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class IsolatedFolders final : public ::testing::Environment {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "corvela-app-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    for (const char* name : {"config", "machine", "runtime"}) std::filesystem::create_directories(root_ / name);
    ::setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root_ / "machine").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

 private:
  std::filesystem::path root_;
};

const auto* const kIsolatedFolders = ::testing::AddGlobalTestEnvironment(new IsolatedFolders);

}  // namespace

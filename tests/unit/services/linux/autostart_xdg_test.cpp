// The start-with-session registry of Linux, through the service: XDG autostart folders under a temporary root.

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "services/autostart_service.h"
#include "support/temp_env.h"

namespace corvela::services {
namespace {

namespace fs = std::filesystem;
using platform::StartupKey;
constexpr platform::RegistryHive LM = platform::RegistryHive::LocalMachine;

struct XdgAutostart : ::testing::Test {
  test::TempFolder temp;
  test::ScopedEnv env;
  fs::path user = temp / "user";
  fs::path machine = temp / "machine";
  platform::StartupRegistry& registry = platform::system_startup_registry();
  const AutostartEntry entry{"Corvela Up+", "/opt/corvela/corvela-up-plus-desktop", {"--autostart"}};

  XdgAutostart() {
    env.set("XDG_CONFIG_HOME", user.string());
    env.set("HOME", (temp / "home").string());
    env.set("XDG_CONFIG_DIRS", "relative/ignored:" + machine.string() + ":" + (temp / "second").string());
  }
  fs::path user_entry() const { return user / "autostart" / "corvela-up-plus.desktop"; }
  fs::path machine_entry() const { return machine / "autostart" / "corvela-up-plus.desktop"; }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  std::string exec_line(const fs::path& path) const {
    std::istringstream lines(read(path));
    for (std::string line; std::getline(lines, line);) {
      if (line.starts_with("Exec=")) return line.substr(5);
    }
    return {};
  }
};

TEST_F(XdgAutostart, WithAWritableMachineFolderTheEntryGoesThere) {
  ASSERT_TRUE(enable_autostart(registry, entry));
  EXPECT_EQ(read(machine_entry()),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=Corvela Up+\n"
            "Exec=/opt/corvela/corvela-up-plus-desktop --autostart\n"
            "X-GNOME-Autostart-enabled=true\n");
  EXPECT_FALSE(fs::exists(user_entry()));
  EXPECT_FALSE(fs::exists(temp / "second" / "autostart"));
  // Readable by every session of the machine, whatever the writer's umask left out for the group.
  EXPECT_EQ(fs::status(machine_entry()).permissions() & fs::perms::others_read, fs::perms::others_read);
  EXPECT_EQ(autostart_registered(registry, entry), true);

  ASSERT_TRUE(disable_autostart(registry, entry));
  EXPECT_FALSE(fs::exists(machine_entry()));
  EXPECT_EQ(autostart_registered(registry, entry), false);
  // Nothing registered anywhere: disabling again still succeeds.
  ASSERT_TRUE(disable_autostart(registry, entry));
}

// Runs body as an unprivileged user, in a child process when this one runs as root; gives its exit status.
int as_standard_user(const fs::path& writable, const fs::path& closed, const std::function<int()>& body) {
  if (::geteuid() != 0) {
    fs::create_directories(closed);
    fs::permissions(closed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    return body();
  }
  constexpr uid_t kNobody = 65534;
  fs::create_directories(writable);
  fs::create_directories(closed);
  for (fs::path p = writable; p != p.root_path(); p = p.parent_path()) {
    if (::chown(p.c_str(), kNobody, kNobody) != 0) break;
    if (p.filename().string().starts_with("corvela-services-")) break;
  }
  fs::permissions(writable.parent_path(), fs::perms::others_exec | fs::perms::others_read, fs::perm_options::add);
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(90);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
}

TEST_F(XdgAutostart, AsAStandardUserTheEntryGoesToTheUserFolder) {
  const int status = as_standard_user(user, machine / "autostart", [&] {
    if (!enable_autostart(registry, entry)) return 1;
    if (autostart_registered(registry, entry) != true) return 2;
    return 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_TRUE(fs::exists(user_entry()));
  EXPECT_FALSE(fs::exists(machine_entry()));
  EXPECT_EQ(exec_line(user_entry()), "/opt/corvela/corvela-up-plus-desktop --autostart");

  const int disabled = as_standard_user(user, machine / "autostart", [&] {
    if (!disable_autostart(registry, entry)) return 1;
    if (autostart_registered(registry, entry) != false) return 2;
    return 0;
  });
  ASSERT_EQ(disabled, 0);
  EXPECT_FALSE(fs::exists(user_entry()));
}

TEST_F(XdgAutostart, ExecKeepsEveryPathOneArgument) {
  struct Case {
    std::string path;
    std::string exec;
  };
  const Case cases[] = {
      {"/opt/x --evil", "\"/opt/x --evil\" --autostart"},
      {"/opt/it's $HOME `id` ;|&", "\"/opt/it's \\\\$HOME \\\\`id\\\\` ;|&\" --autostart"},
      {"/opt/100%/a\\b", "\"/opt/100%%/a\\\\\\\\b\" --autostart"},
      {"/opt/new\nline", "\"/opt/new\\nline\" --autostart"},
      {"/opt/100%/plain", "/opt/100%%/plain --autostart"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const AutostartEntry tricky{"Corvela Up+", c.path, {"--autostart"}};
    ASSERT_TRUE(enable_autostart(registry, tricky));
    EXPECT_EQ(exec_line(machine_entry()), c.exec);
    // Read back, the entry gives the same command line that was written.
    auto key = registry.open_key(LM, StartupKey::Run, platform::kKeyRead);
    ASSERT_TRUE(key);
    auto value = registry.query_value(*key, "Corvela Up+");
    ASSERT_TRUE(value) << value.error().message;
    EXPECT_EQ(value->text, build_run_command_line(c.path, {"--autostart"}).value());
  }
}

TEST_F(XdgAutostart, ControlCharactersThatAnEntryCannotHoldAreRefused) {
  const AutostartEntry bad{"Corvela Up+", std::string("/opt/a\x01z"), {"--autostart"}};
  auto outcome = enable_autostart(registry, bad);
  ASSERT_FALSE(outcome);
  EXPECT_THAT(outcome.error(), ::testing::HasSubstr("control"));
  EXPECT_FALSE(fs::exists(machine_entry()));
}

TEST_F(XdgAutostart, AnEntrySwitchedOffInTheSessionSettingsReadsAsNotRegistered) {
  const char* switched_off[] = {"X-GNOME-Autostart-enabled=false\n", "Hidden=true\n"};
  for (const char* line : switched_off) {
    SCOPED_TRACE(line);
    write(user_entry(),
          std::string("[Desktop Entry]\nType=Application\nName=Corvela Up+\nExec=/usr/bin/other\n") + line);
    EXPECT_EQ(autostart_registered(registry, entry), false);
  }
  // An entry of that name for another program, and not switched off, counts as registered.
  write(user_entry(), "[Desktop Entry]\nType=Application\nName=Corvela Up+\nExec=/usr/bin/other --flag\n");
  EXPECT_EQ(autostart_registered(registry, entry), true);
}

TEST_F(XdgAutostart, EnablingSwitchesTheEntryOnAgainInTheFolderItWrites) {
  write(machine_entry(), "[Desktop Entry]\nType=Application\nName=Corvela Up+\nExec=/old\nHidden=true\n");
  EXPECT_EQ(autostart_registered(registry, entry), false);
  ASSERT_TRUE(enable_autostart(registry, entry));
  EXPECT_EQ(autostart_registered(registry, entry), true);
  EXPECT_THAT(read(machine_entry()), ::testing::Not(::testing::HasSubstr("Hidden")));
}

}  // namespace
}  // namespace corvela::services

#include "services/autostart_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/fake_registry.h"
#include "support/fake_window.h"
#include "support/system_probe.h"

namespace corvela::services {
namespace {

using platform::RegistryHive;
using platform::RegistryValue;
using platform::StartupKey;
using test::FakeRegistry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr RegistryHive LM = RegistryHive::LocalMachine;
constexpr RegistryHive CU = RegistryHive::CurrentUser;
constexpr const char* kPathMessage = "app_path must be nonempty and contain no embedded quotes or NUL characters";
constexpr const char* kArgumentMessage = "startup arguments cannot contain NUL characters";

const AutostartEntry kEntry{"Corvela Up+", "C:\\Program Files\\Corvela Up+\\corvela.exe", {"--autostart"}};
const std::string kCommandLine = "\"C:\\Program Files\\Corvela Up+\\corvela.exe\" --autostart";

// ---- The command line. ----

TEST(RunCommandLine, QuotesThePathAndArgumentsThatNeedIt) {
  struct Case {
    std::string path;
    std::vector<std::string> args;
    std::string line;
  };
  const Case cases[] = {
      {"/opt/corvela/app", {"--autostart"}, "\"/opt/corvela/app\" --autostart"},
      {"\"C:\\Program Files\\app.exe\"", {"--autostart"}, "\"C:\\Program Files\\app.exe\" --autostart"},
      {"app", {}, "\"app\""},
      {"app", {""}, "\"app\" \"\""},
      {"app", {"two words", "tab\there"}, "\"app\" \"two words\" \"tab\there\""},
      {"app", {"say \"hi\""}, "\"app\" \"say \\\"hi\\\"\""},
      {"app", {"C:\\no\\quote"}, "\"app\" C:\\no\\quote"},
      {"app", {"C:\\my dir\\"}, "\"app\" \"C:\\my dir\\\\\""},
      {"app", {"a\\\\\"b"}, "\"app\" \"a\\\\\\\\\\\"b\""},
  };
  for (const Case& c : cases) {
    auto line = build_run_command_line(c.path, c.args);
    ASSERT_TRUE(line) << c.path << ": " << line.error();
    EXPECT_EQ(*line, c.line);
  }
}

TEST(RunCommandLine, RefusesAnEmptyPathQuotesInsideItAndNul) {
  using namespace std::string_literals;
  const std::pair<std::string, std::string> paths[] = {
      {"", kPathMessage},
      {"\"\"", kPathMessage},
      {"C:\\a\"b.exe", kPathMessage},
      {"\"C:\\app.exe", kPathMessage},
      {"/opt/app\0evil"s, kPathMessage},
  };
  for (const auto& [path, message] : paths) {
    auto line = build_run_command_line(path, {"--autostart"});
    ASSERT_FALSE(line) << path;
    EXPECT_EQ(line.error(), message);
  }
  auto line = build_run_command_line("/opt/app", {"--autostart", "a\0b"s});
  ASSERT_FALSE(line);
  EXPECT_EQ(line.error(), kArgumentMessage);
}

// ---- The algorithms over a registry in memory. ----

struct AutostartOverFake : ::testing::Test {
  FakeRegistry registry;
  AutostartOverFake() {
    registry.at(LM, StartupKey::Run).exists = true;
    registry.at(CU, StartupKey::Run).exists = true;
  }
  void TearDown() override { EXPECT_EQ(registry.open_keys, 0); }
  std::map<std::string, RegistryValue>& values(RegistryHive hive, StartupKey key = StartupKey::Run) {
    return registry.at(hive, key).values;
  }
};

TEST_F(AutostartOverFake, EnablingWithMachineRightsWritesTheMachineListAndItsApproval) {
  registry.at(LM, StartupKey::StartupApproved).exists = true;
  ASSERT_TRUE(enable_autostart(registry, kEntry));
  const RegistryValue& run = values(LM).at("Corvela Up+");
  EXPECT_EQ(run.type, platform::kRegSz);
  EXPECT_EQ(run.text, kCommandLine);
  const RegistryValue& approval = values(LM, StartupKey::StartupApproved).at("Corvela Up+");
  EXPECT_EQ(approval.type, platform::kRegBinary);
  EXPECT_EQ(approval.bytes, (std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THAT(values(CU), IsEmpty());
}

TEST_F(AutostartOverFake, EnablingAsAUserFallsBackToTheUserList) {
  registry.at(LM, StartupKey::Run).deny_write = true;
  ASSERT_TRUE(enable_autostart(registry, kEntry));
  EXPECT_THAT(values(LM), IsEmpty());
  EXPECT_EQ(values(CU).at("Corvela Up+").text, kCommandLine);
  // No approval key in the user's hive: nothing more to write, and that is success.
  EXPECT_THAT(values(CU, StartupKey::StartupApproved), IsEmpty());
  EXPECT_THAT(registry.calls, ElementsAre("create Run LM", "create Run CU", "set Run CU Corvela Up+", "close Run CU",
                                          "open Approved CU"));
}

TEST_F(AutostartOverFake, EnablingStopsAtAnyOtherFailure) {
  struct Case {
    const char* what;
    std::function<void(FakeRegistry&)> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"machine key broken",
       [](FakeRegistry& r) { r.at(LM, StartupKey::Run).fail_open = {{31, "Un dispositivo no funciona."}}; },
       "Un dispositivo no funciona."},
      {"machine value refused",
       [](FakeRegistry& r) { r.at(LM, StartupKey::Run).fail_set = {{1013, "No se pudo escribir."}}; },
       "No se pudo escribir."},
      {"machine approval key refused",
       [](FakeRegistry& r) {
         r.at(LM, StartupKey::StartupApproved).exists = true;
         r.at(LM, StartupKey::StartupApproved).fail_open = {{1018, "Clave marcada para borrar."}};
       },
       "Clave marcada para borrar."},
      {"user key refused after the machine's",
       [](FakeRegistry& r) {
         r.at(LM, StartupKey::Run).deny_write = true;
         r.at(CU, StartupKey::Run).deny_write = true;
       },
       "Acceso denegado."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistry fresh;
    fresh.at(LM, StartupKey::Run).exists = true;
    c.arrange(fresh);
    auto outcome = enable_autostart(fresh, kEntry);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), c.message);
    if (std::string(c.what) != "user key refused after the machine's") {
      EXPECT_THAT(fresh.at(CU, StartupKey::Run).values, IsEmpty());
    }
    EXPECT_EQ(fresh.open_keys, 0);
  }
}

TEST_F(AutostartOverFake, ABadCommandLineLeavesTheRegistryAlone) {
  auto outcome = enable_autostart(registry, AutostartEntry{"Corvela Up+", "C:\\a\"b.exe", {"--autostart"}});
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), kPathMessage);
  EXPECT_THAT(registry.calls, IsEmpty());
}

TEST_F(AutostartOverFake, DisablingPassesOverTheMachineListItMayNotWrite) {
  values(LM)["Corvela Up+"] = {platform::kRegSz, kCommandLine, {}};
  values(CU)["Corvela Up+"] = {platform::kRegSz, kCommandLine, {}};
  registry.at(LM, StartupKey::Run).deny_write = true;
  ASSERT_TRUE(disable_autostart(registry, kEntry));
  EXPECT_THAT(values(CU), IsEmpty());
  EXPECT_EQ(values(LM).size(), 1u);
}

TEST_F(AutostartOverFake, DisablingWhenNothingIsRegisteredSucceeds) {
  ASSERT_TRUE(disable_autostart(registry, kEntry));
  FakeRegistry empty;  // not even the keys exist
  ASSERT_TRUE(disable_autostart(empty, kEntry));
}

TEST_F(AutostartOverFake, DisablingReportsOtherFailures) {
  values(LM)["Corvela Up+"] = {platform::kRegSz, kCommandLine, {}};
  registry.at(LM, StartupKey::Run).fail_delete = {{1013, "No se pudo borrar."}};
  auto outcome = disable_autostart(registry, kEntry);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), "No se pudo borrar.");
  EXPECT_THAT(registry.calls, ::testing::Not(::testing::Contains("open Run CU")));

  FakeRegistry user_denied;
  user_denied.at(CU, StartupKey::Run).exists = true;
  user_denied.at(CU, StartupKey::Run).deny_write = true;
  auto denied = disable_autostart(user_denied, kEntry);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error(), "Acceso denegado.");
}

TEST_F(AutostartOverFake, RegisteredMeansAValueInEitherHiveThatNoHiveSwitchedOff) {
  using Bytes = std::vector<std::uint8_t>;
  const Bytes switched_off{3, 0, 0, 0, 0x10, 0x2a, 0x5b, 0x1c, 0x33, 0xd9, 0xd9, 0x01};
  struct Case {
    const char* what;
    std::optional<RegistryHive> run_in;
    std::uint32_t type = platform::kRegSz;
    std::optional<Bytes> machine_approval;
    std::optional<Bytes> user_approval;
    bool registered;
  };
  const Case cases[] = {
      {"nowhere", std::nullopt, platform::kRegSz, std::nullopt, std::nullopt, false},
      {"machine", LM, platform::kRegSz, std::nullopt, std::nullopt, true},
      {"user, as REG_EXPAND_SZ", CU, platform::kRegExpandSz, std::nullopt, std::nullopt, true},
      {"approved with zeros", CU, platform::kRegSz, Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, std::nullopt, true},
      {"short approval value", CU, platform::kRegSz, std::nullopt, Bytes{3, 0, 0, 0, 1}, true},
      {"switched off for the user", CU, platform::kRegSz, std::nullopt, switched_off, false},
      {"switched off machine-wide", CU, platform::kRegSz, switched_off, std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeRegistry r;
    r.at(LM, StartupKey::Run).exists = true;
    r.at(CU, StartupKey::Run).exists = true;
    if (c.run_in) r.at(*c.run_in, StartupKey::Run).values["Corvela Up+"] = {c.type, "\"C:\\otro.exe\"", {}};
    if (c.machine_approval) {
      r.at(LM, StartupKey::StartupApproved).exists = true;
      r.at(LM, StartupKey::StartupApproved).values["Corvela Up+"] = {platform::kRegBinary, {}, *c.machine_approval};
    }
    if (c.user_approval) {
      r.at(CU, StartupKey::StartupApproved).exists = true;
      r.at(CU, StartupKey::StartupApproved).values["Corvela Up+"] = {platform::kRegBinary, {}, *c.user_approval};
    }
    auto registered = autostart_registered(r, kEntry);
    ASSERT_TRUE(registered) << registered.error();
    EXPECT_EQ(*registered, c.registered);
    EXPECT_EQ(r.open_keys, 0);
  }
}

TEST_F(AutostartOverFake, ARunValueThatIsNotTextIsAnError) {
  values(LM)["Corvela Up+"] = {4, {}, {1, 0, 0, 0}};  // REG_DWORD
  auto registered = autostart_registered(registry, kEntry);
  ASSERT_FALSE(registered);
  EXPECT_THAT(registered.error(), ::testing::HasSubstr("no es texto"));
}

TEST_F(AutostartOverFake, EnablingRewritesASwitchedOffApproval) {
  auto& approved = registry.at(CU, StartupKey::StartupApproved);
  approved.exists = true;
  approved.values["Corvela Up+"] = {platform::kRegBinary, {}, {3, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}};
  registry.at(LM, StartupKey::Run).deny_write = true;
  EXPECT_EQ(autostart_registered(registry, kEntry), false);
  ASSERT_TRUE(enable_autostart(registry, kEntry));
  EXPECT_EQ(autostart_registered(registry, kEntry), true);
}

// ---- The service: set-up, managed state and its framework commands. ----

TEST(AutostartServiceCommands, AnswerThroughTheObjectInManagedState) {
  FakeRegistry registry;
  registry.at(CU, StartupKey::Run).exists = true;
  registry.at(LM, StartupKey::Run).deny_write = true;
  test::FakeAppHandle app;
  framework::Service service = autostart_service({"--autostart"}, "Corvela Up+", registry);
  ASSERT_TRUE(service.setup(app));
  auto autostart = app.state().get<Autostart>();
  ASSERT_TRUE(autostart);

  auto call = [&](const std::string& command) {
    framework::Outcome outcome;
    framework::Invocation invocation;
    invocation.command = command;
    invocation.app = &app;
    invocation.reply = framework::Reply([&](framework::Outcome o) { outcome = std::move(o); });
    EXPECT_TRUE(service.command(invocation));
    return outcome;
  };
  EXPECT_EQ(call("ruzudev:autostart|is_enabled").body, "false");
  EXPECT_EQ(call("ruzudev:autostart|enable").body, "null");
  EXPECT_EQ(call("ruzudev:autostart|is_enabled").body, "true");
  // The launch argument and the path of this very executable make up the value.
  const std::string text = registry.at(CU, StartupKey::Run).values.at("Corvela Up+").text;
  EXPECT_EQ(text, "\"" + test::this_executable_path() + "\" --autostart");
  EXPECT_EQ(autostart->is_enabled(), true);
  EXPECT_EQ(call("ruzudev:autostart|disable").body, "null");
  EXPECT_EQ(call("ruzudev:autostart|is_enabled").body, "false");

  registry.at(CU, StartupKey::Run).deny_write = true;
  const framework::Outcome refused = call("ruzudev:autostart|enable");
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.body, "Acceso denegado.");

  framework::Invocation other;
  other.command = "ruzudev:autostart|other";
  EXPECT_FALSE(service.command(other));
}

}  // namespace
}  // namespace corvela::services

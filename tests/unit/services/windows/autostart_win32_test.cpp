// Start with Windows through the service over the real registry of the Wine prefix: the machine's list
// first, the user's when the machine's refuses, and the approval value beside the entry.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "services/autostart_service.h"

namespace corvela::services {
namespace {

using platform::RegistryHive;
using platform::RegistryKey;
using platform::RegistryResult;
using platform::RegistryValue;
using platform::StartupKey;
using platform::StartupRegistry;

// The machine's registry, except that the machine's keys only ever open for reading: a standard user's
// rights, so every write there is refused by the system itself.
class MachineKeysReadOnly final : public StartupRegistry {
 public:
  RegistryResult<RegistryKey> create_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    return real_.create_key(hive, key, access_for(hive, access));
  }
  RegistryResult<RegistryKey> open_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    return real_.open_key(hive, key, access_for(hive, access));
  }
  RegistryResult<void> set_value(const RegistryKey& key, std::string_view name, const RegistryValue& value) override {
    return real_.set_value(key, name, value);
  }
  RegistryResult<RegistryValue> query_value(const RegistryKey& key, std::string_view name) override {
    return real_.query_value(key, name);
  }
  RegistryResult<void> delete_value(const RegistryKey& key, std::string_view name) override {
    return real_.delete_value(key, name);
  }
  void close_key(const RegistryKey& key) override { real_.close_key(key); }

 private:
  static std::uint32_t access_for(RegistryHive hive, std::uint32_t access) {
    return hive == RegistryHive::LocalMachine ? platform::kKeyRead : access;
  }
  StartupRegistry& real_ = platform::system_startup_registry();
};

struct AutostartOverAdvapi : ::testing::Test {
  StartupRegistry& registry = platform::system_startup_registry();
  const AutostartEntry entry{"Corvela prueba " + std::to_string(GetCurrentProcessId()),
                             "C:\\Program Files\\Corvela Up+\\corvela-up-plus-desktop.exe",
                             {"--autostart"}};

  AutostartOverAdvapi() {
    for (const RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
      for (const StartupKey key : {StartupKey::Run, StartupKey::StartupApproved}) {
        if (auto opened = registry.create_key(hive, key, platform::kKeyWrite)) registry.close_key(*opened);
      }
    }
  }
  ~AutostartOverAdvapi() override {
    for (const RegistryHive hive : {RegistryHive::LocalMachine, RegistryHive::CurrentUser}) {
      for (const StartupKey key : {StartupKey::Run, StartupKey::StartupApproved}) {
        if (auto opened = registry.open_key(hive, key, platform::kKeyWrite)) {
          (void)registry.delete_value(*opened, entry.value_name);
          registry.close_key(*opened);
        }
      }
    }
  }

  std::optional<RegistryValue> value(RegistryHive hive, StartupKey key) {
    auto opened = registry.open_key(hive, key, platform::kKeyRead);
    if (!opened) return std::nullopt;
    auto read = registry.query_value(*opened, entry.value_name);
    registry.close_key(*opened);
    return read ? std::optional<RegistryValue>(*read) : std::nullopt;
  }
};

const std::vector<std::uint8_t> kEnabled{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

TEST_F(AutostartOverAdvapi, WithMachineRightsTheMachineListGetsTheEntryAndItsApproval) {
  ASSERT_TRUE(enable_autostart(registry, entry).has_value());
  const auto run = value(RegistryHive::LocalMachine, StartupKey::Run);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->type, platform::kRegSz);
  EXPECT_EQ(run->text, "\"C:\\Program Files\\Corvela Up+\\corvela-up-plus-desktop.exe\" --autostart");
  const auto approval = value(RegistryHive::LocalMachine, StartupKey::StartupApproved);
  ASSERT_TRUE(approval.has_value());
  EXPECT_EQ(approval->bytes, kEnabled);
  EXPECT_FALSE(value(RegistryHive::CurrentUser, StartupKey::Run).has_value());
  EXPECT_EQ(autostart_registered(registry, entry), true);

  ASSERT_TRUE(disable_autostart(registry, entry).has_value());
  EXPECT_FALSE(value(RegistryHive::LocalMachine, StartupKey::Run).has_value());
  EXPECT_EQ(autostart_registered(registry, entry), false);
}

TEST_F(AutostartOverAdvapi, AMachineListThatRefusesTheWriteFallsBackToTheUsersList) {
  MachineKeysReadOnly standard_user;
  ASSERT_TRUE(enable_autostart(standard_user, entry).has_value());
  EXPECT_FALSE(value(RegistryHive::LocalMachine, StartupKey::Run).has_value());
  const auto run = value(RegistryHive::CurrentUser, StartupKey::Run);
  ASSERT_TRUE(run.has_value());
  EXPECT_EQ(run->text, "\"C:\\Program Files\\Corvela Up+\\corvela-up-plus-desktop.exe\" --autostart");
  EXPECT_EQ(autostart_registered(standard_user, entry), true);
  ASSERT_TRUE(disable_autostart(standard_user, entry).has_value());
  EXPECT_FALSE(value(RegistryHive::CurrentUser, StartupKey::Run).has_value());
}

TEST_F(AutostartOverAdvapi, AnEntrySwitchedOffInTheApprovalKeyReadsAsNotRegistered) {
  ASSERT_TRUE(enable_autostart(registry, entry).has_value());
  auto approved = registry.open_key(RegistryHive::LocalMachine, StartupKey::StartupApproved, platform::kKeyWrite);
  ASSERT_TRUE(approved.has_value());
  // What the system's start-up settings write when the user switches the entry off: 03 and a time.
  const RegistryValue off{platform::kRegBinary, {}, {3, 0, 0, 0, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x01}};
  ASSERT_TRUE(registry.set_value(*approved, entry.value_name, off).has_value());
  registry.close_key(*approved);
  EXPECT_EQ(autostart_registered(registry, entry), false);
  // Enabling again rewrites the approval as switched on.
  ASSERT_TRUE(enable_autostart(registry, entry).has_value());
  EXPECT_EQ(value(RegistryHive::LocalMachine, StartupKey::StartupApproved)->bytes, kEnabled);
  EXPECT_EQ(autostart_registered(registry, entry), true);
}

}  // namespace
}  // namespace corvela::services

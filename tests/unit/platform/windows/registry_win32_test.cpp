// The registry layer over advapi32, in the Wine prefix's own registry: each test writes values of a name
// of its own and removes them again.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/autostart.h"

namespace corvela::platform {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The process id keeps two runs on one registry from touching each other's values. Names differ
// between tests through `what`.
std::string own_name(std::string_view what) {
  return "Corvela prueba " + std::string(what) + " " + std::to_string(GetCurrentProcessId());
}

// The fixture runs once per hive, and `registry` refers to the layer's shared object, so what a
// test writes outlives it unless deleted.
struct RegistryOverAdvapi : ::testing::TestWithParam<RegistryHive> {
  StartupRegistry& registry = system_startup_registry();
};

TEST_P(RegistryOverAdvapi, TextAndBinaryValuesGoInAndComeBackOut) {
  for (const StartupKey key : {StartupKey::Run, StartupKey::StartupApproved}) {
    auto opened = registry.create_key(GetParam(), key, kKeyRead | kKeyWrite);
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    const std::string name = own_name("ñandú");
    // A value fills text or bytes according to its type. This text is plain ASCII, so its byte
    // count equals its UTF-16 unit count, which the size check below relies on: "x" would read
    // back as 4 bytes. An accented letter would break that sum.
    const RegistryValue command{kRegSz, "\"C:\\Program Files\\Corvela Up+\\corvela.exe\" --autostart", {}};
    const RegistryValue approved{kRegBinary, {}, Bytes{2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    const RegistryValue& value = key == StartupKey::Run ? command : approved;
    ASSERT_TRUE(registry.set_value(*opened, name, value).has_value());

    const auto read = registry.query_value(*opened, name);
    ASSERT_TRUE(read.has_value()) << read.error().message;
    EXPECT_EQ(read->type, value.type);
    if (value.type == kRegSz) {
      EXPECT_EQ(read->text, value.text);
      // As the system stores it: UTF-16 with its terminating NUL.
      EXPECT_EQ(read->bytes.size(), (value.text.size() + 1) * 2);
    } else {
      EXPECT_EQ(read->bytes, value.bytes);
    }
    ASSERT_TRUE(registry.delete_value(*opened, name).has_value());
    const auto gone = registry.query_value(*opened, name);
    ASSERT_FALSE(gone.has_value());
    EXPECT_TRUE(is_not_found(gone.error()));
    EXPECT_THAT(gone.error().message, ::testing::EndsWith("(os error 2)"));
    // Deleting a missing value must report not-found rather than succeed quietly.
    const auto again = registry.delete_value(*opened, name);
    ASSERT_FALSE(again.has_value());
    EXPECT_TRUE(is_not_found(again.error()));
    registry.close_key(*opened);
  }
}

TEST_P(RegistryOverAdvapi, AKeyOpenedForReadingRefusesWritesAsAccessDenied) {
  // Makes sure the key exists, so the read-only open below cannot fail for want of it.
  ASSERT_TRUE(registry.create_key(GetParam(), StartupKey::Run, kKeyWrite).has_value());
  // The refusal comes from the rights asked for on this handle, so it shows even when the user may
  // write to the key.
  auto opened = registry.open_key(GetParam(), StartupKey::Run, kKeyRead);
  ASSERT_TRUE(opened.has_value()) << opened.error().message;
  const auto written = registry.set_value(*opened, own_name("solo lectura"), RegistryValue{kRegSz, "x", {}});
  ASSERT_FALSE(written.has_value());
  EXPECT_TRUE(is_access_denied(written.error()));
  EXPECT_THAT(written.error().message, ::testing::EndsWith("(os error 5)"));
  registry.close_key(*opened);
}

TEST_P(RegistryOverAdvapi, TextThatIsNotUtf16IsInvalidData) {
  auto opened = registry.create_key(GetParam(), StartupKey::Run, kKeyRead | kKeyWrite);
  ASSERT_TRUE(opened.has_value());
  const std::string name = own_name("roto");
  const HKEY key = reinterpret_cast<HKEY>(opened->native);
  // Widening byte by byte is right only for ASCII, which this name is.
  const std::wstring wide_name(name.begin(), name.end());
  // 0xD800 opens a surrogate pair that the NUL leaves unfinished. `sizeof` passes the three units,
  // terminator included, as 6 bytes.
  const wchar_t lone_surrogate[] = {L'a', static_cast<wchar_t>(0xD800), L'\0'};
  ASSERT_EQ(RegSetValueExW(key, wide_name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(lone_surrogate),
                           sizeof lone_surrogate),
            ERROR_SUCCESS);
  const auto read = registry.query_value(*opened, name);
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().code, kRegistryInvalidData);
  ASSERT_TRUE(registry.delete_value(*opened, name).has_value());
  registry.close_key(*opened);
}

INSTANTIATE_TEST_SUITE_P(Hives, RegistryOverAdvapi,
                         ::testing::Values(RegistryHive::CurrentUser, RegistryHive::LocalMachine),
                         [](const auto& info) {
                           // GoogleTest allows just letters, digits and underscores in these
                           // names.
                           return info.param == RegistryHive::CurrentUser ? "CurrentUser" : "LocalMachine";
                         });

TEST(ExecutablePath, IsTheFullPathOfThisProgram) {
  const auto path = current_executable_path();
  ASSERT_TRUE(path.has_value()) << path.error();
  EXPECT_THAT(*path, ::testing::EndsWith("\\unit_platform.exe"));
  // One test covers two failures: for a missing file the call returns 0xFFFFFFFF, which has the
  // directory bit set too.
  EXPECT_EQ(GetFileAttributesA(path->c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

}  // namespace
}  // namespace corvela::platform

// The roaming application-data folder from the shell, and the file replacement that never leaves half a file.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/app_data.h"
#include "support/temp_env.h"

namespace corvela::platform {
namespace {

namespace fs = std::filesystem;

// Returns the raw bytes, with no newline translation. A missing file also gives an empty string,
// so an empty result alone does not show that the file exists.
std::string contents_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(RoamingAppData, IsTheUsersExistingRoamingFolder) {
  const auto folder = roaming_app_data_folder();
  ASSERT_TRUE(folder.has_value()) << folder.error();
  EXPECT_TRUE(folder->is_absolute());
  EXPECT_TRUE(fs::is_directory(*folder));
  // Only the last two components are compared, as the part above them depends on the user.
  EXPECT_EQ(folder->filename(), "Roaming");
  EXPECT_EQ(folder->parent_path().filename(), "AppData");
}

TEST(ReplaceFile, WritesANewFileAndReplacesAnOldOneWholeLeavingNoCopy) {
  test::TempFolder temp("corvela-app-data-");
  const fs::path file = temp / ".window-state.json";
  ASSERT_TRUE(replace_file(file, "primero").has_value());
  EXPECT_EQ(contents_of(file), "primero");
  // The explicit length carries the text past its embedded NUL. With the two-byte ñ and the \r\n,
  // it would expose a write that stops at a NUL, re-encodes or translates line ends.
  const std::string bytes("segundo\0con \xC3\xB1 y \r\n", 20);
  ASSERT_TRUE(replace_file(file, bytes).has_value());
  EXPECT_EQ(contents_of(file), bytes);
  // Empty contents are a valid replacement: the file must stay, with nothing in it.
  ASSERT_TRUE(replace_file(file, "").has_value());
  EXPECT_EQ(contents_of(file), "");
  // The listing shows both that the file is still there after the empty write and that three
  // replacements left no other file beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename().string());
  EXPECT_THAT(names, ::testing::ElementsAre(".window-state.json"));
}

TEST(ReplaceFile, AMissingFolderIsTheSystemsError) {
  test::TempFolder temp("corvela-app-data-");
  // The parent folder does not exist, and the last check confirms that the failed call did not
  // create it.
  const auto written = replace_file(temp / "falta" / "estado.json", "x");
  ASSERT_FALSE(written.has_value());
  EXPECT_THAT(written.error(), ::testing::EndsWith("(os error 3)"));  // ERROR_PATH_NOT_FOUND
  EXPECT_FALSE(fs::exists(temp / "falta"));
}

TEST(ReplaceFile, AFileHeldOpenByAnotherIsNotReplacedAndKeepsItsContents) {
  test::TempFolder temp("corvela-app-data-");
  const fs::path file = temp / "estado.json";
  ASSERT_TRUE(replace_file(file, "viejo").has_value());
  // Opened without sharing delete: the rename over it must fail rather than truncate it.
  const HANDLE held = CreateFileW(file.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto written = replace_file(file, "nuevo");
  // Closed before any assertion: a failing ASSERT returns at once, and a handle still open would
  // keep the temporary folder from being removed.
  CloseHandle(held);
  ASSERT_FALSE(written.has_value());
  EXPECT_THAT(written.error(), ::testing::HasSubstr("(os error "));
  EXPECT_EQ(contents_of(file), "viejo");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) ++entries;
  EXPECT_EQ(entries, 1u);  // the temporary copy is gone again
}

}  // namespace
}  // namespace corvela::platform

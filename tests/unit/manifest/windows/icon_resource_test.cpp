// The program's Windows resources, compiled into this test executable as into the program: the icon group
// the window icon is loaded from, the version block and the manifest.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace corvela::manifest {
namespace {

constexpr WORD kIconGroup = 32512;

// The icon group's directory as resources store it (GRPICONDIR with GRPICONDIRENTRY records).
#pragma pack(push, 2)
struct GroupIconEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colors;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  // Id of the separate RT_ICON resource with this size's image. Packing to 2 ends the record here,
  // at 14 bytes; default alignment would pad it to 16 and shift each entry after the first.
  WORD id;
};
struct GroupIconHeader {
  WORD reserved;
  WORD type;  // 1: icons
  WORD count;
};
#pragma pack(pop)

// Returns a view straight into the loaded module, so nothing is copied or freed. A resource that
// does not exist gives an empty view, which the callers assert against.
std::string_view resource_bytes(LPCWSTR type, LPCWSTR name) {
  const HMODULE self = GetModuleHandleW(nullptr);
  // FindResourceW takes the name before the type, the reverse of this function's parameters.
  HRSRC found = FindResourceW(self, name, type);
  if (found == nullptr) return {};
  const HGLOBAL loaded = LoadResource(self, found);
  return {static_cast<const char*>(LockResource(loaded)), SizeofResource(self, found)};
}

TEST(WindowsResources, TheIconLoadsAtTheSystemIconSize) {
  const int width = GetSystemMetrics(SM_CXICON);
  const int height = GetSystemMetrics(SM_CYICON);
  // Loaded without LR_SHARED, so the test owns the icon and has to destroy it.
  const auto icon = static_cast<HICON>(
      LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON, width, height, LR_DEFAULTCOLOR));
  ASSERT_NE(icon, nullptr) << GetLastError();
  ICONINFO info{};
  // GetIconInfo creates new bitmaps for the color and the mask. They belong to the caller and are
  // deleted separately from the icon.
  ASSERT_TRUE(GetIconInfo(icon, &info));
  BITMAP color{};
  ASSERT_NE(GetObjectW(info.hbmColor, sizeof color, &color), 0);
  EXPECT_EQ(color.bmWidth, width);
  EXPECT_EQ(color.bmHeight, height);
  DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  DestroyIcon(icon);
}

TEST(WindowsResources, TheIconGroupHoldsTheSixSizes) {
  const std::string_view group = resource_bytes(MAKEINTRESOURCEW(14) /* RT_GROUP_ICON */, MAKEINTRESOURCEW(kIconGroup));
  ASSERT_GE(group.size(), sizeof(GroupIconHeader));
  GroupIconHeader header{};
  std::memcpy(&header, group.data(), sizeof header);
  EXPECT_EQ(header.type, 1);
  // Six entries make 6 + 6 * 14 = 90 bytes. The exact match also keeps the copies in the loop
  // inside the resource.
  ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < header.count; ++i) {
    GroupIconEntry entry{};
    // Copied out instead of cast, so the raw bytes need no particular alignment.
    std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
    EXPECT_EQ(entry.width, entry.height);
    EXPECT_EQ(entry.bit_count, 32);
    sizes.push_back(entry.width == 0 ? 256 : entry.width);
  }
  // The order of the entries is free, but a missing, extra or repeated size fails.
  EXPECT_THAT(sizes, ::testing::UnorderedElementsAre(16, 24, 32, 48, 64, 256));
}

// Reads one string of the version block, from the table for language 0000 and code page 04b0. A
// missing or empty entry gives "(none)", which shows up in the failed comparison.
std::wstring version_text(const std::vector<BYTE>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  const std::wstring path = std::wstring(L"\\StringFileInfo\\000004b0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
    return L"(none)";
  }
  // For strings the reported length is in characters and counts the terminating NUL: "Corvela Up+"
  // has 11 characters and gives 12.
  return std::wstring(value, length - 1);
}

TEST(WindowsResources, TheVersionBlockNamesTheProductAndItsVersion) {
  wchar_t path[MAX_PATH];
  ASSERT_NE(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  const DWORD size = GetFileVersionInfoSizeW(path, nullptr);
  ASSERT_NE(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

  const std::string version_utf8 = CORVELA_VERSION;
  // Widens char by char, which is right only while the version is plain ASCII.
  const std::wstring version(version_utf8.begin(), version_utf8.end());
  for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"ProductName"}) {
    EXPECT_EQ(version_text(block, name), L"Corvela Up+") << name;
  }
  EXPECT_EQ(version_text(block, L"FileVersion"), version);
  EXPECT_EQ(version_text(block, L"ProductVersion"), version);

  // Language neutral, Unicode.
  DWORD* translation = nullptr;
  UINT length = 0;
  ASSERT_TRUE(
      VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length));
  ASSERT_EQ(length, 4u);
  // The low word is the language, 0, and the high word the code page, 0x04B0. version_text has the
  // same pair in its path, so the two must change together.
  EXPECT_EQ(*translation, 0x04B00000u);

  VS_FIXEDFILEINFO* fixed = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned major = 0, minor = 0, patch = 0;
  // Reads the three leading numbers; anything that follows the patch number is ignored here,
  // though the string comparisons above cover it.
  ASSERT_EQ(std::sscanf(version_utf8.c_str(), "%u.%u.%u", &major, &minor, &patch), 3);
  // Each half packs two 16-bit numbers: 1.2.3 gives 0x00010002 here and 0x00030000 in the low
  // half, whose last number stays 0.
  EXPECT_EQ(fixed->dwFileVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwFileVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwProductVersionMS, major << 16 | minor);
  EXPECT_EQ(fixed->dwProductVersionLS, patch << 16);
  EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(WindowsResources, TheManifestAsksForCommonControlsSixAndNothingElse) {
  // Id 1 is where Windows looks for the manifest of an executable's process.
  const std::string manifest(resource_bytes(MAKEINTRESOURCEW(24) /* RT_MANIFEST */, MAKEINTRESOURCEW(1)));
  ASSERT_FALSE(manifest.empty());
  EXPECT_THAT(manifest, ::testing::HasSubstr("name=\"Microsoft.Windows.Common-Controls\""));
  EXPECT_THAT(manifest, ::testing::HasSubstr("version=\"6.0.0.0\""));
  std::size_t dependencies = 0;
  // Counts the occurrences, so a second dependency fails even when the first is the expected one.
  for (std::size_t at = manifest.find("<dependentAssembly>"); at != std::string::npos;
       at = manifest.find("<dependentAssembly>", at + 1)) {
    ++dependencies;
  }
  EXPECT_EQ(dependencies, 1u);
  // A plain substring search: these words fail the test wherever they stand in the manifest, even
  // inside an XML comment.
  for (const char* other : {"requestedExecutionLevel", "dpiAware", "supportedOS", "<file"}) {
    EXPECT_THAT(manifest, ::testing::Not(::testing::HasSubstr(other)));
  }
}

}  // namespace
}  // namespace corvela::manifest

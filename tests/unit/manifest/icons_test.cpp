// The committed icons are what the window, the tray and the Windows icon group use: six square PNGs,
// 8 bits per channel with alpha, and an .ico holding the same six.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "manifest/manifest.h"

namespace corvela::manifest {
namespace {

std::string icons_dir() { return std::string(CORVELA_TEST_DATA_DIR) + "/../../icons/"; }

std::vector<std::uint8_t> read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 | b[at + 3];
}

class Icon : public ::testing::TestWithParam<int> {};

TEST_P(Icon, IsASquareRgbaPngOfItsSize) {
  const int size = GetParam();
  const auto png = read(icons_dir() + std::to_string(size) + "x" + std::to_string(size) + ".png");
  ASSERT_GT(png.size(), 33u);
  const std::vector<std::uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
  // IHDR: width, height, bit depth 8, colour type 6 (truecolour with alpha).
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(be32(png, 16), static_cast<std::uint32_t>(size));
  EXPECT_EQ(be32(png, 20), static_cast<std::uint32_t>(size));
  EXPECT_EQ(png[24], 8);
  EXPECT_EQ(png[25], 6);
}

INSTANTIATE_TEST_SUITE_P(Sizes, Icon, ::testing::Values(16, 24, 32, 48, 64, 256));

TEST(Icon, TheWindowIconFileExists) {
  const auto m = build_manifest();
  ASSERT_TRUE(m.has_value());
  EXPECT_FALSE(read(icons_dir() + m->window_icon.file).empty());
}

TEST(Icon, IcoHoldsTheSixSizes) {
  const auto ico = read(icons_dir() + "icon.ico");
  ASSERT_GE(ico.size(), 6u + 6 * 16);
  EXPECT_EQ(ico[2], 1);  // an icon, not a cursor
  ASSERT_EQ(ico[4], 6);
  std::vector<int> sizes;
  for (int i = 0; i < 6; ++i) sizes.push_back(ico[6 + 16 * i] == 0 ? 256 : ico[6 + 16 * i]);
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 256}));
}

}  // namespace
}  // namespace corvela::manifest

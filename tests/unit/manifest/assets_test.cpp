#include "manifest/assets.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "manifest/manifest.h"

namespace corvela::manifest {
namespace {

// The page as the build generated it from dist/index.html, before compression.
std::string built_page() {
  std::ifstream in(std::string(CORVELA_BUILD_DIR) + "/dist/index.html", std::ios::binary);
  EXPECT_TRUE(in) << "no built page under " << CORVELA_BUILD_DIR;
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AssetTable, LauncherPageRoundTrip) {
  const AssetTable table = embedded_assets();
  const auto page = table.asset("/index.html");
  ASSERT_TRUE(page.has_value()) << page.error();
  const std::string expected = built_page();
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(*page, expected);
  // The cloud host was filled in before the page was compressed.
  EXPECT_NE(page->find(CORVELA_CLOUD_HOST), std::string::npos);
  EXPECT_EQ(page->find("@CORVELA_CLOUD_HOST@"), std::string::npos);
}

TEST(AssetTable, HoldsExactlyTheLauncherPage) {
  const AssetTable table = embedded_assets();
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries[0].key, "/index.html");
  EXPECT_TRUE(table.contains("/index.html"));
  // The manifest carries the same table.
  const auto m = build_manifest();
  ASSERT_TRUE(m.has_value());
  ASSERT_EQ(m->assets.entries.size(), 1u);
  EXPECT_EQ(m->assets.entries[0].key, "/index.html");
}

TEST(AssetTable, StoredAsBrotliWithA22BitWindow) {
  const auto bytes = embedded_launcher_page();
  ASSERT_FALSE(bytes.empty());
  EXPECT_LT(bytes.size(), built_page().size());
  // RFC 7932 section 9.1: the stream header's first bit 1 and next three bits 5 give WBITS = 17 + 5.
  EXPECT_EQ(bytes[0] & 0x0f, 0x0b);
}

class AssetTableMissing : public ::testing::TestWithParam<const char*> {};

TEST_P(AssetTableMissing, OtherPathsAreNotFound) {
  const AssetTable table = embedded_assets();
  const std::string path = GetParam();
  EXPECT_FALSE(table.contains(path));
  const auto result = table.asset(path);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "recurso no encontrado: " + path);
}

INSTANTIATE_TEST_SUITE_P(Paths, AssetTableMissing,
                         ::testing::Values("", "/", "index.html", "/INDEX.HTML", "/index.htm", "/index.html/",
                                           "/index.html?manual=1", "//index.html", "/./index.html", "/../index.html",
                                           "/favicon.ico", "/index.html%00"));

TEST(BrotliDecompress, CorruptOrTruncatedStreamsFail) {
  const auto good = embedded_launcher_page();
  const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
  EXPECT_EQ(brotli_decompress(truncated).error(), "flujo Brotli truncado");

  std::vector<std::uint8_t> trailing(good.begin(), good.end());
  trailing.push_back(0x00);
  EXPECT_EQ(brotli_decompress(trailing).error(), "datos sobrantes tras el flujo Brotli");

  const std::vector<std::uint8_t> garbage(64, 0xff);
  const auto bad = brotli_decompress(garbage);
  ASSERT_FALSE(bad.has_value());
  EXPECT_TRUE(bad.error().starts_with("flujo Brotli no válido: ")) << bad.error();

  EXPECT_EQ(brotli_decompress({}).error(), "flujo Brotli truncado");
}

TEST(BrotliDecompress, CorruptAssetIsReportedWithItsPath) {
  static const std::uint8_t garbage[] = {0xff, 0xff, 0xff, 0xff};
  AssetTable table;
  table.entries.push_back(Asset{"/index.html", garbage});
  const auto result = table.asset("/index.html");
  ASSERT_FALSE(result.has_value());
  EXPECT_TRUE(result.error().starts_with("no se pudo descomprimir /index.html: flujo Brotli no válido"))
      << result.error();
}

}  // namespace
}  // namespace corvela::manifest

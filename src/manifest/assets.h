#pragma once
// The files the program serves to its own web view, embedded in the executable and kept compressed.

#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::manifest {

struct Asset {
  std::string key;                           // the request path, e.g. "/index.html"
  std::span<const std::uint8_t> compressed;  // Brotli stream; the bytes live in the executable
};

struct AssetTable {
  std::vector<Asset> entries;
  // Content-security hashes of inline scripts and styles: none, since no policy is configured.
  std::vector<std::string> global_csp_hashes;
  std::map<std::string, std::vector<std::string>> page_csp_hashes;

  // The decompressed bytes of the asset under exactly this path (case-sensitive, no normalising).
  std::expected<std::string, std::string> asset(std::string_view path) const;
  bool contains(std::string_view path) const;
};

// The table the build embeds: "/index.html", the launcher page.
AssetTable embedded_assets();

// Brotli (RFC 7932) decompression of a whole stream; a truncated or corrupt stream is a failure.
std::expected<std::string, std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

// The launcher page as the build compressed it (defined in the generated source).
std::span<const std::uint8_t> embedded_launcher_page();

}  // namespace corvela::manifest

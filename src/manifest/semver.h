#pragma once
// Semantic versions as Semantic Versioning 2.0.0 writes them (https://semver.org/).

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace corvela::manifest {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // the dot-separated identifiers after '-', empty when there are none
  std::string build;        // the dot-separated identifiers after '+', empty when there are none
  bool operator==(const SemVer&) const = default;
};

// The whole text must be one version: no leading 'v', no surrounding blanks, no leading zeros in numbers.
std::expected<SemVer, std::string> parse_semver(std::string_view text);

}  // namespace corvela::manifest

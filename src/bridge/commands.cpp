#include "bridge/commands.h"

#include <cstring>

namespace corvela::bridge {

namespace {

constexpr std::size_t kLongestName = [] {
  std::size_t n = 0;
  for (const auto& entry : kHostCommands) n = entry.name.size() > n ? entry.name.size() : n;
  return n;
}();

// For each name length, the commands of that length (at most three share one).
struct LengthBucket {
  std::array<std::uint8_t, 4> index{};
  std::uint8_t count = 0;
};

constexpr std::array<LengthBucket, kLongestName + 1> kByLength = [] {
  std::array<LengthBucket, kLongestName + 1> buckets{};
  for (std::uint8_t i = 0; i < kHostCommands.size(); ++i) {
    auto& bucket = buckets[kHostCommands[i].name.size()];
    bucket.index[bucket.count++] = i;
  }
  return buckets;
}();

}  // namespace

const CommandSpec* find_host_command(std::string_view name) {
  if (name.size() > kLongestName) return nullptr;
  const LengthBucket& bucket = kByLength[name.size()];
  for (std::uint8_t k = 0; k < bucket.count; ++k) {
    const CommandSpec& entry = kHostCommands[bucket.index[k]];
    if (std::memcmp(entry.name.data(), name.data(), name.size()) == 0) return &entry;
  }
  return nullptr;
}

}  // namespace corvela::bridge

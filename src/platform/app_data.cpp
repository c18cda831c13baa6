// The portable half of the settings-file layer: the names of replace_file's temporary files, and clearing
// away the ones a killed process left.

#include <string>
#include <system_error>
#include <vector>

#include "platform/app_data.h"

namespace corvela::platform {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";
constexpr std::size_t kUniqueLength = 6;

bool is_letter_or_digit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// The last part of the path as UTF-8: path::string() would throw on Windows for a name that the ANSI code
// page cannot hold, and any name at all may lie in the folder.
std::string utf8_name(const std::filesystem::path& path) {
  const std::u8string name = path.filename().u8string();
  return std::string(name.begin(), name.end());
}

}  // namespace

bool is_replace_temporary_name(std::string_view name, std::string_view file_name) {
  // "." + file_name + "." + six letters or digits + ".tmp"
  if (file_name.empty() || name.size() != 1 + file_name.size() + 1 + kUniqueLength + kTemporarySuffix.size()) {
    return false;
  }
  if (name.front() != '.' || name.substr(1, file_name.size()) != file_name) return false;
  name.remove_prefix(1 + file_name.size());
  if (name.front() != '.' || !name.ends_with(kTemporarySuffix)) return false;
  for (char c : name.substr(1, kUniqueLength)) {
    if (!is_letter_or_digit(c)) return false;
  }
  return true;
}

void remove_stale_replace_temporaries(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  const std::string file_name = utf8_name(path);
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    if (!is_replace_temporary_name(utf8_name(it->path()), file_name)) continue;
    // A link or a folder of that name is not one of ours, whatever it is called.
    std::error_code kind_ec;
    if (it->symlink_status(kind_ec).type() == std::filesystem::file_type::regular) stale.push_back(it->path());
  }
  for (const auto& file : stale) std::filesystem::remove(file, ec);
}

}  // namespace corvela::platform

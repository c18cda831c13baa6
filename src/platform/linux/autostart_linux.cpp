// The start-with-session registry on Linux, over the freedesktop.org autostart folders and desktop entries
// (https://specifications.freedesktop.org/autostart-spec/, https://specifications.freedesktop.org/desktop-entry-spec/):
//
// - The Run key of a hive is a folder named "autostart": for HKEY_CURRENT_USER inside $XDG_CONFIG_HOME
//   (default ~/.config), for HKEY_LOCAL_MACHINE inside the first folder of $XDG_CONFIG_DIRS (default
//   /etc/xdg). The start-up approval key of a hive is the same folder: it exists when the folder does.
// - A value is a desktop entry in that folder. Its file name is made from the value name: ASCII letters in
//   lower case and digits kept, "+" spelt "plus", every other run of characters one "-", so the value
//   "Corvela Up+" is "corvela-up-plus.desktop". A REG_SZ command line is the entry's Exec, re-quoted by the
//   Desktop Entry rules so that no character of a path can add or split arguments.
// - The start-up approval value is the entry's own enabled state: X-GNOME-Autostart-enabled=false or
//   Hidden=true read as a switched-off value (12 bytes, last 8 not zero), X-GNOME-Autostart-enabled=true as
//   an enabled one (02 followed by zeros); an entry with neither key has no approval value. Writing an
//   enabled value sets X-GNOME-Autostart-enabled=true and drops Hidden; the entry must exist.
// - A folder the process may not read or write (as the access asks) answers ERROR_ACCESS_DENIED, a missing
//   folder or entry ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND; errno values map as error_from() shows.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "platform/app_data.h"
#include "platform/autostart.h"
#include "platform/command_line.h"
#include "platform/linux/desktop_entry.h"

namespace corvela::platform {

namespace {

namespace fs = std::filesystem;

RegistryError error_from(int error, const fs::path& path) {
  std::uint32_t code = kRegistryGenFailure;
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      code = kRegistryAccessDenied;
      break;
    case ENOENT:
      code = kRegistryFileNotFound;
      break;
    case ENOTDIR:
      code = kRegistryPathNotFound;
      break;
    default:
      break;
  }
  return RegistryError{
      code, std::string(std::strerror(error)) + " (os error " + std::to_string(error) + "): " + path.string()};
}

RegistryResult<fs::path> hive_root(RegistryHive hive) {
  if (hive == RegistryHive::CurrentUser) {
    auto folder = roaming_app_data_folder();
    if (!folder) return std::unexpected(RegistryError{kRegistryPathNotFound, folder.error()});
    return *folder;
  }
  // The first absolute entry of the list; relative entries are not valid there and are passed over.
  if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"); dirs != nullptr) {
    std::string_view rest(dirs);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (!entry.empty() && entry.front() == '/') return fs::path(std::string(entry));
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return fs::path("/etc/xdg");
}

RegistryResult<fs::path> key_folder(RegistryHive hive) {
  auto root = hive_root(hive);
  if (!root) return std::unexpected(root.error());
  return *root / "autostart";
}

RegistryResult<fs::path> entry_path(RegistryHive hive, std::string_view value_name) {
  std::string name;
  bool separate = false;
  auto add_word_char = [&](char c) {
    if (separate && !name.empty()) name += '-';
    separate = false;
    name += c;
  };
  for (const char c : value_name) {
    if (c >= 'A' && c <= 'Z') {
      add_word_char(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      add_word_char(c);
    } else if (c == '+') {
      separate = true;
      for (const char p : std::string_view("plus")) add_word_char(p);
      separate = true;
    } else {
      separate = true;
    }
  }
  if (name.empty()) {
    return std::unexpected(RegistryError{kRegistryInvalidParameter, "the value name has no letter or digit"});
  }
  auto folder = key_folder(hive);
  if (!folder) return std::unexpected(folder.error());
  return *folder / (name + ".desktop");
}

RegistryResult<void> check_access(const fs::path& folder, std::uint32_t access) {
  int mode = X_OK;
  if (access & 0x1) mode |= R_OK;  // KEY_QUERY_VALUE
  if (access & 0x6) mode |= W_OK;  // KEY_SET_VALUE, KEY_CREATE_SUB_KEY
  if (::faccessat(AT_FDCWD, folder.c_str(), mode, AT_EACCESS) != 0) return std::unexpected(error_from(errno, folder));
  return {};
}

// ---- Desktop entries. ----

RegistryResult<std::string> read_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::unexpected(error_from(errno, path));
  std::string contents;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return std::unexpected(error_from(error, path));
    }
    if (n == 0) break;
    contents.append(buffer.data(), static_cast<std::size_t>(n));
  }
  ::close(fd);
  return contents;
}

RegistryResult<DesktopEntry> read_entry(const fs::path& path) {
  auto contents = read_file(path);
  if (!contents) return std::unexpected(contents.error());
  return parse_desktop_entry(*contents);
}

RegistryResult<void> write_entry(const fs::path& path, std::string_view name, const DesktopEntry& entry) {
  const std::string contents = format_desktop_entry(name, entry);
  if (auto written = replace_file(path, contents); !written) {
    return std::unexpected(RegistryError{kRegistryGenFailure, written.error()});
  }
  return {};
}

bool approval_bytes_enabled(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < 8) return true;
  for (std::size_t i = bytes.size() - 8; i < bytes.size(); ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

class XdgStartupRegistry final : public StartupRegistry {
 public:
  RegistryResult<RegistryKey> create_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    auto folder = key_folder(hive);
    if (!folder) return std::unexpected(folder.error());
    std::error_code ec;
    fs::create_directories(*folder, ec);
    if (ec) return std::unexpected(error_from(ec.value(), *folder));
    if (auto allowed = check_access(*folder, access); !allowed) return std::unexpected(allowed.error());
    return RegistryKey{hive, key, 0};
  }

  RegistryResult<RegistryKey> open_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    auto folder = key_folder(hive);
    if (!folder) return std::unexpected(folder.error());
    struct stat info{};
    if (::stat(folder->c_str(), &info) != 0) return std::unexpected(error_from(errno, *folder));
    if (!S_ISDIR(info.st_mode)) return std::unexpected(error_from(ENOTDIR, *folder));
    if (auto allowed = check_access(*folder, access); !allowed) return std::unexpected(allowed.error());
    return RegistryKey{hive, key, 0};
  }

  RegistryResult<void> set_value(const RegistryKey& key, std::string_view name, const RegistryValue& value) override {
    auto path = entry_path(key.hive, name);
    if (!path) return std::unexpected(path.error());
    auto existing = read_entry(*path);
    if (!existing && !is_not_found(existing.error())) return std::unexpected(existing.error());

    if (key.key == StartupKey::Run) {
      if (value.type != kRegSz && value.type != kRegExpandSz) {
        return std::unexpected(RegistryError{kRegistryInvalidParameter, "a Run value must be text"});
      }
      auto exec = exec_from_command_line(value.text);
      if (!exec) return std::unexpected(exec.error());
      // The approval state belongs to the same entry and outlives a rewrite of the command line.
      DesktopEntry entry = existing ? *existing : DesktopEntry{};
      entry.exec = std::move(*exec);
      return write_entry(*path, name, entry);
    }

    if (!existing) return std::unexpected(existing.error());
    DesktopEntry entry = *existing;
    const bool enabled = approval_bytes_enabled(value.bytes);
    entry.autostart_enabled = enabled;
    if (enabled) entry.hidden.reset();
    return write_entry(*path, name, entry);
  }

  RegistryResult<RegistryValue> query_value(const RegistryKey& key, std::string_view name) override {
    auto path = entry_path(key.hive, name);
    if (!path) return std::unexpected(path.error());
    auto entry = read_entry(*path);
    if (!entry) return std::unexpected(entry.error());

    if (key.key == StartupKey::Run) {
      const auto args = entry->exec ? split_exec(*entry->exec) : std::nullopt;
      if (!args) {
        return std::unexpected(
            RegistryError{kRegistryInvalidData, "the desktop entry has no readable Exec: " + path->string()});
      }
      std::string line = "\"";
      line.append(args->front()).append("\"");
      for (std::size_t i = 1; i < args->size(); ++i) line.append(" ").append(quote_windows_argument((*args)[i]));
      return RegistryValue{kRegSz, std::move(line), {}};
    }

    const bool switched_off = entry->hidden.value_or(false) || !entry->autostart_enabled.value_or(true);
    if (switched_off) {
      return RegistryValue{kRegBinary, {}, {0x03, 0, 0, 0, 0x01, 0, 0, 0, 0, 0, 0, 0}};
    }
    if (entry->autostart_enabled.value_or(false)) {
      return RegistryValue{kRegBinary, {}, {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}};
    }
    return std::unexpected(error_from(ENOENT, *path));
  }

  RegistryResult<void> delete_value(const RegistryKey& key, std::string_view name) override {
    auto path = entry_path(key.hive, name);
    if (!path) return std::unexpected(path.error());
    if (key.key == StartupKey::Run) {
      if (::unlink(path->c_str()) != 0) return std::unexpected(error_from(errno, *path));
      return {};
    }
    auto entry = read_entry(*path);
    if (!entry) return std::unexpected(entry.error());
    if (!entry->hidden && !entry->autostart_enabled) return std::unexpected(error_from(ENOENT, *path));
    entry->hidden.reset();
    entry->autostart_enabled.reset();
    return write_entry(*path, name, *entry);
  }

  void close_key(const RegistryKey&) override {}
};

}  // namespace

StartupRegistry& system_startup_registry() {
  static XdgStartupRegistry registry;
  return registry;
}

std::expected<std::string, std::string> current_executable_path() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return std::unexpected(ec.message() + " (os error " + std::to_string(ec.value()) + "): /proc/self/exe");
  return path.string();
}

}  // namespace corvela::platform

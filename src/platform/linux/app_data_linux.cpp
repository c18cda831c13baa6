#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "platform/app_data.h"

namespace corvela::platform {

namespace {

std::string describe(int error, const std::filesystem::path& path) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + "): " + path.string();
}

std::string absolute_variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// Writes all of `contents`, going on after short writes and interruptions.
bool write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    contents.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The process's file-creation mask, read without changing it (umask() would, for every thread at once).
mode_t current_umask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with("Umask:")) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
  }
  return 022;
}

}  // namespace

std::expected<std::filesystem::path, std::string> roaming_app_data_folder() {
  if (std::string config = absolute_variable("XDG_CONFIG_HOME"); !config.empty()) return std::filesystem::path(config);
  if (std::string home = absolute_variable("HOME"); !home.empty()) return std::filesystem::path(home) / ".config";
  return std::unexpected(std::string("neither XDG_CONFIG_HOME nor HOME names a folder"));
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  // The name that is_replace_temporary_name knows: mkostemps fills the six X with letters and digits.
  std::string name = ".";
  name.append(path.filename().string()).append(".XXXXXX.tmp");
  std::string temporary = (folder / name).string();
  const int fd = ::mkostemps(temporary.data(), 4, O_CLOEXEC);
  if (fd < 0) return std::unexpected(describe(errno, temporary));

  auto fail = [&](int error) -> std::expected<void, std::string> {
    ::close(fd);
    ::unlink(temporary.c_str());
    return std::unexpected(describe(error, temporary));
  };
  // mkostemp makes the file private; the file gets the mode a plain create would give it, so that an
  // entry in a machine-wide folder stays readable by every user's session.
  if (::fchmod(fd, 0666 & ~current_umask()) != 0) return fail(errno);
  if (!write_all(fd, contents)) return fail(errno);
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(describe(error, temporary));
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return std::unexpected(describe(error, path));
  }
  // The rename itself lives in the folder; flush it too so the new name survives a power cut.
  if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace corvela::platform

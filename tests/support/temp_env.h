#pragma once
// A private temporary folder that is removed with everything in it, and environment variables set for the
// length of a test and put back afterwards, so that no test reaches the real user's or machine's folders.

#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "support/environment.h"

namespace corvela::test {

class TempFolder {
 public:
  explicit TempFolder(const std::string& prefix = "corvela-services-") {
    // A new folder with a random name; create_directory fails where one exists already.
    std::random_device random;
    const auto base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = base / (prefix + std::to_string(random()));
      std::error_code ec;
      if (std::filesystem::create_directory(path_, ec)) {
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);  // private, as mkdtemp makes it
        return;
      }
    }
    throw std::runtime_error("cannot create a temporary folder in " + base.string());
  }
  ~TempFolder() {
    std::error_code ec;
    // A test may have closed a folder to show a refusal; open it again so it can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec))
        std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ec);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value) {
        set_environment(name, *value);
      } else {
        unset_environment(name);
      }
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& name, const std::string& value) {
    remember(name);
    set_environment(name, value);
  }
  void unset(const std::string& name) {
    remember(name);
    unset_environment(name);
  }

 private:
  void remember(const std::string& name) {
    if (saved_.contains(name)) return;
    const char* value = std::getenv(name.c_str());
    saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace corvela::test

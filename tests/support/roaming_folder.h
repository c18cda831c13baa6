#pragma once
// The user's roaming application-data folder as the platform layer finds it, made private to a test. On Linux
// it is a temporary folder that XDG_CONFIG_HOME points at; on Windows (under Wine, the build's own prefix) it
// is the system's folder, from which the test's own subfolder is removed before and after the test.

#include <filesystem>
#include <string>

#include "support/temp_env.h"

namespace corvela::test {

class PrivateRoamingFolder {
 public:
  PrivateRoamingFolder(ScopedEnv& env, const TempFolder& temp, std::string own_subfolder);
  ~PrivateRoamingFolder();
  PrivateRoamingFolder(const PrivateRoamingFolder&) = delete;
  PrivateRoamingFolder& operator=(const PrivateRoamingFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::string own_subfolder_;
};

}  // namespace corvela::test

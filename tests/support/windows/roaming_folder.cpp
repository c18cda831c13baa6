/*
 * Works in the folder the platform layer reports instead of redirecting it, so the environment and
 * temporary folder arguments go unused.
 */
#include "support/roaming_folder.h"

#include <stdexcept>

#include "platform/app_data.h"

namespace corvela::test {

PrivateRoamingFolder::PrivateRoamingFolder(ScopedEnv&, const TempFolder&, std::string own_subfolder)
    : own_subfolder_(std::move(own_subfolder)) {
  auto folder = platform::roaming_app_data_folder();
  if (!folder) throw std::runtime_error("no roaming folder: " + folder.error());
  path_ = *folder;
  std::error_code ec;
  // Clears what a run that never reached the destructor left behind; errors are ignored.
  std::filesystem::remove_all(path_ / own_subfolder_, ec);
}

PrivateRoamingFolder::~PrivateRoamingFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_ / own_subfolder_, ec);
}

}  // namespace corvela::test

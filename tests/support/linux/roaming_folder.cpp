/*
 * Points XDG_CONFIG_HOME and HOME into the test's temporary folder through the ScopedEnv, whose
 * destructor later puts the earlier values back.
 */
#include "support/roaming_folder.h"

namespace corvela::test {

PrivateRoamingFolder::PrivateRoamingFolder(ScopedEnv& env, const TempFolder& temp, std::string own_subfolder)
    : path_(temp / "config"), own_subfolder_(std::move(own_subfolder)) {
  env.set("XDG_CONFIG_HOME", path_.string());
  env.set("HOME", (temp / "home").string());
}

PrivateRoamingFolder::~PrivateRoamingFolder() = default;

}  // namespace corvela::test

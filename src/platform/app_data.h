#pragma once
// The user's roaming application-data folder, where per-user settings files live, and the one way such a
// file is written: whole or not at all.

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvela::platform {

// Linux: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config (the freedesktop.org base
// directory rule). Windows: FOLDERID_RoamingAppData. Fails with a description when neither can be had.
std::expected<std::filesystem::path, std::string> roaming_app_data_folder();

// Replaces the file at `path` with `contents`: written to a temporary file in the same folder, flushed to
// the disk and renamed over the old one, so a crash or a full disk leaves the old file or the new one,
// never half of either. The folder must exist. Fails with the system's description of the failing step.
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view contents);

}  // namespace corvela::platform

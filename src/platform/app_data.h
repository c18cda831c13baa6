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
// The temporary file is named "." + the file's name + "." + six letters or digits + ".tmp".
std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view contents);

// Whether `name` is the name replace_file gives its temporary files for the file named `file_name`.
bool is_replace_temporary_name(std::string_view name, std::string_view file_name);

// Removes the temporary files that replaces of `path` left behind when the process was killed during one:
// plain files named as is_replace_temporary_name says, in the folder of `path`. Nothing else there is
// touched, and failures are passed over (the next call tries again). Only for a file that one process
// alone writes: another process's replace in progress would lose its temporary file.
void remove_stale_replace_temporaries(const std::filesystem::path& path);

}  // namespace corvela::platform

#pragma once
// The window-state service: loads the saved state of every window at set-up, applies a window's record
// when the window is created, follows its moves and resizes in memory, and writes the whole table back
// at an orderly exit. Pages that the manifest grants can ask for the file name, a restore and a save.

#include <atomic>
#include <expected>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "framework/service.h"
#include "manifest/manifest.h"
#include "services/window_state.h"

namespace corvela::services {

struct WindowStateSettings {
  std::string file_name = ".window-state.json";
  SavedStateMask flags = kStateAll;
  // Names the folder of the file inside the roaming application-data folder.
  std::string identifier = std::string(manifest::kIdentifier);
};

// The table and its two locks, shared by the service's hooks and commands.
struct WindowStateStore {
  WindowStateSettings settings;
  std::mutex table_mutex;  // guards `table` and `watched`
  WindowStateTable table;
  std::set<std::string, std::less<>> watched;  // labels of the windows whose events are followed
  // Taken for the whole of a restore; the move and resize hooks only try it and keep still while it is
  // held. A flag rather than a mutex: the window may report those events on this same thread while the
  // restore runs, and trying a mutex one already holds is not allowed.
  std::atomic<bool> restoring{false};
};

// Where the file lives: roaming application data / identifier / file name.
std::expected<std::filesystem::path, std::string> window_state_path(const WindowStateSettings& settings);

// The table in the file, or an empty one when the file is missing or out of form in any way.
WindowStateTable load_window_state(const WindowStateSettings& settings);

// Brings the window's record in the table up to date with the window (for the parts in flags).
std::expected<void, std::string> refresh_record(WindowStateStore& store, framework::Window& window,
                                                SavedStateMask flags);

// Applies the window's saved record (for the parts in flags); with no usable record, records the window
// as it is and shows it.
std::expected<void, std::string> restore_window(WindowStateStore& store, framework::Window& window,
                                                SavedStateMask flags);

// Refreshes the records of the open windows and writes the whole table to the file; nothing is written
// when a refresh fails.
std::expected<void, std::string> save_window_state(WindowStateStore& store, framework::AppHandle& app,
                                                   SavedStateMask flags);

// The service, with its framework commands "ruzudev:window-state|filename", "|restore_state" and
// "|save_window_state".
framework::Service window_state_service(WindowStateSettings settings = {});
// The same over a store the caller keeps (tests look into it).
framework::Service window_state_service(std::shared_ptr<WindowStateStore> store);

}  // namespace corvela::services

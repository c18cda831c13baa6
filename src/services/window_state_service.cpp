#include "services/window_state_service.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

#include "json/decode.h"
#include "platform/app_data.h"
#include "services/command_args.h"
#include "services/messages.h"
#include "services/page_scripts.h"

namespace corvela::services {

namespace {

using framework::Window;

constexpr std::string_view kFileNameCommand = "ruzudev:window-state|filename";
constexpr std::string_view kRestoreCommand = "ruzudev:window-state|restore_state";
constexpr std::string_view kSaveCommand = "ruzudev:window-state|save_window_state";

// Holds the restoring flag for one restore; a nested restore leaves it as the outer one set it.
class RestoringHold {
 public:
  explicit RestoringHold(std::atomic<bool>& flag) : flag_(flag), before_(flag.exchange(true)) {}
  ~RestoringHold() { flag_.store(before_); }
  RestoringHold(const RestoringHold&) = delete;
  RestoringHold& operator=(const RestoringHold&) = delete;

 private:
  std::atomic<bool>& flag_;
  bool before_;
};

// A query that fails counts as false where the hooks ask it.
bool reports(framework::Result<bool> answer) { return answer && *answer; }

std::expected<void, std::string> read_into(Window& window, SavedStateMask flags, SavedWindowRecord& record) {
  bool maximized = false;
  bool minimized = false;
  if (flags & (kStateSize | kStatePosition | kStateMaximized)) {
    auto answer = window.is_maximized();
    if (!answer) return std::unexpected(answer.error());
    maximized = *answer;
  }
  if (flags & (kStateSize | kStatePosition)) {
    auto answer = window.is_minimized();
    if (!answer) return std::unexpected(answer.error());
    minimized = *answer;
  }
  if (flags & kStateMaximized) record.maximized = maximized;
  if (flags & kStateFullscreen) {
    auto answer = window.is_fullscreen();
    if (!answer) return std::unexpected(answer.error());
    record.fullscreen = *answer;
  }
  if (flags & kStateDecorations) {
    auto answer = window.is_decorated();
    if (!answer) return std::unexpected(answer.error());
    record.decorated = *answer;
  }
  if (flags & kStateVisible) {
    auto answer = window.is_visible();
    if (!answer) return std::unexpected(answer.error());
    record.visible = *answer;
  }
  // A maximized or minimized window's geometry is not the one to come back to.
  if ((flags & kStateSize) && !maximized && !minimized) {
    auto size = window.inner_size();
    if (!size) return std::unexpected(size.error());
    if (size->width != 0 && size->height != 0) {
      record.width = size->width;
      record.height = size->height;
    }
  }
  if ((flags & kStatePosition) && !maximized && !minimized) {
    auto position = window.outer_position();
    if (!position) return std::unexpected(position.error());
    record.x = position->x;
    record.y = position->y;
  }
  return {};
}

// A record of the window as it is now, for a window with nothing usable recorded.
std::expected<SavedWindowRecord, std::string> record_of(Window& window, SavedStateMask flags) {
  SavedWindowRecord record;
  if (flags & kStateSize) {
    auto size = window.inner_size();
    if (!size) return std::unexpected(size.error());
    record.width = size->width;
    record.height = size->height;
  }
  if (flags & kStatePosition) {
    auto position = window.outer_position();
    if (!position) return std::unexpected(position.error());
    record.x = position->x;
    record.y = position->y;
  }
  struct StatePart {
    SavedStateMask bit;
    framework::Result<bool> (Window::*query)();
    bool SavedWindowRecord::* field;
  };
  constexpr StatePart parts[] = {
      {kStateMaximized, &Window::is_maximized, &SavedWindowRecord::maximized},
      {kStateVisible, &Window::is_visible, &SavedWindowRecord::visible},
      {kStateDecorations, &Window::is_decorated, &SavedWindowRecord::decorated},
      {kStateFullscreen, &Window::is_fullscreen, &SavedWindowRecord::fullscreen},
  };
  for (const StatePart& part : parts) {
    if (!(flags & part.bit)) continue;
    auto answer = (window.*part.query)();
    if (!answer) return std::unexpected(answer.error());
    record.*part.field = *answer;
  }
  return record;
}

bool corner_on_monitor(const SavedWindowRecord& record, std::int32_t x, std::int32_t y,
                       const framework::Monitor& monitor) {
  const std::int64_t left = monitor.position.x;
  const std::int64_t top = monitor.position.y;
  const std::int64_t right = left + monitor.size.width;
  const std::int64_t bottom = top + monitor.size.height;
  const std::int64_t xs[] = {x, std::int64_t{x} + record.width};
  const std::int64_t ys[] = {y, std::int64_t{y} + record.height};
  for (const std::int64_t cx : xs) {
    for (const std::int64_t cy : ys) {
      if (left <= cx && cx < right && top <= cy && cy < bottom) return true;
    }
  }
  return false;
}

std::expected<void, std::string> show_and_focus(Window& window) {
  if (auto shown = window.show(); !shown) return shown;
  return window.set_focus();
}

std::expected<void, std::string> apply_record(Window& window, const SavedWindowRecord& record, SavedStateMask flags) {
  if (flags & kStateDecorations) {
    if (auto set = window.set_decorations(record.decorated); !set) return set;
  }
  if (flags & kStatePosition) {
    // A maximized window goes back to where it was before it was maximized, then is maximized there.
    const std::int32_t x = record.maximized ? record.prev_x : record.x;
    const std::int32_t y = record.maximized ? record.prev_y : record.y;
    auto monitors = window.monitors();
    if (!monitors) return std::unexpected(monitors.error());
    for (const framework::Monitor& monitor : *monitors) {
      if (!corner_on_monitor(record, x, y, monitor)) continue;
      if (auto moved = window.set_outer_position(framework::Position{x, y}); !moved) return moved;
      break;
    }
  }
  if (flags & kStateSize) {
    if (auto sized = window.set_inner_size(framework::Size{record.width, record.height}); !sized) return sized;
  }
  if ((flags & kStateMaximized) && record.maximized) {
    if (auto maximized = window.maximize(); !maximized) return maximized;
  }
  if (flags & kStateFullscreen) {
    if (auto set = window.set_fullscreen(record.fullscreen); !set) return set;
  }
  // A record of a hidden window does not hide it: the window comes back as the manifest creates it.
  if ((flags & kStateVisible) && record.visible) return show_and_focus(window);
  return {};
}

std::string invalid_flags(std::uint32_t flags) {
  return std::string(messages::kInvalidStateFlags) + std::to_string(flags);
}

// The flags argument of a page command: absent means every part; bits past the six are refused.
std::expected<SavedStateMask, std::string> take_flags(const framework::Invocation& invocation,
                                                      std::string_view command) {
  auto flags = take_optional_u32(invocation, command, "flags");
  if (!flags) return std::unexpected(flags.error());
  const SavedStateMask mask = flags->value_or(kStateAll);
  if (mask > kStateAll) return std::unexpected(invalid_flags(mask));
  return mask;
}

// The answer of one of the three commands as JSON text, or its message.
std::expected<std::string, std::string> run_command(WindowStateStore& store, framework::Invocation& invocation) {
  if (invocation.command == kFileNameCommand) return json::quote(store.settings.file_name);
  if (invocation.app == nullptr) return std::unexpected(std::string(messages::kNoApplication));
  std::expected<void, std::string> done;
  if (invocation.command == kRestoreCommand) {
    constexpr std::string_view command = "restore_state";
    auto label = take_text(invocation, command, "label");
    if (!label) return std::unexpected(label.error());
    auto flags = take_flags(invocation, command);
    if (!flags) return std::unexpected(flags.error());
    std::shared_ptr<Window> window = invocation.app->window(*label);
    if (!window) return std::unexpected(std::string(messages::kNoWindowWithLabel) + *label);
    done = restore_window(store, *window, *flags);
  } else {
    auto flags = take_flags(invocation, "save_window_state");
    if (!flags) return std::unexpected(flags.error());
    done = save_window_state(store, *invocation.app, *flags);
  }
  if (!done) return std::unexpected(done.error());
  return std::string("null");
}

bool answer_command(WindowStateStore& store, framework::Invocation& invocation) {
  const std::string_view name = invocation.command;
  if (name != kFileNameCommand && name != kRestoreCommand && name != kSaveCommand) return false;
  auto outcome = run_command(store, invocation);
  if (outcome) {
    invocation.reply.resolve_json(std::move(*outcome));
  } else {
    invocation.reply.reject(std::move(outcome.error()));
  }
  return true;
}

void follow_event(WindowStateStore& store, Window& window, const framework::WindowEvent& event) {
  using Kind = framework::WindowEvent::Kind;
  const std::string label = window.label();
  const SavedStateMask flags = store.settings.flags;
  {
    std::lock_guard lock(store.table_mutex);
    if (!store.watched.contains(label)) return;
    if (event.kind == Kind::Destroyed) {
      store.watched.erase(label);
      return;
    }
  }
  switch (event.kind) {
    case Kind::Resized: {
      if (!(flags & kStateSize) || store.restoring.load()) return;
      if (reports(window.is_maximized()) || reports(window.is_minimized())) return;
      std::lock_guard lock(store.table_mutex);
      SavedWindowRecord& record = store.table[label];
      record.width = event.size.width;
      record.height = event.size.height;
      return;
    }
    case Kind::Moved: {
      if (!(flags & kStatePosition) || store.restoring.load()) return;
      if (reports(window.is_minimized())) return;
      std::lock_guard lock(store.table_mutex);
      SavedWindowRecord& record = store.table[label];
      record.prev_x = record.x;
      record.prev_y = record.y;
      record.x = event.position.x;
      record.y = event.position.y;
      return;
    }
    case Kind::CloseRequested:
      // Also when the close then only hides the window: the record holds what it looked like.
      (void)refresh_record(store, window, flags);
      return;
    default:
      return;
  }
}

}  // namespace

std::expected<std::filesystem::path, std::string> window_state_path(const WindowStateSettings& settings) {
  auto folder = platform::roaming_app_data_folder();
  if (!folder) return std::unexpected(folder.error());
  return *folder / settings.identifier / settings.file_name;
}

WindowStateTable load_window_state(const WindowStateSettings& settings) {
  auto path = window_state_path(settings);
  if (!path) return {};
  std::ifstream file(*path, std::ios::binary);
  if (!file) return {};
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) return {};
  auto table = parse_window_state(text.str());
  if (!table) return {};
  return std::move(*table);
}

std::expected<void, std::string> refresh_record(WindowStateStore& store, Window& window, SavedStateMask flags) {
  const std::string label = window.label();
  SavedWindowRecord record;
  {
    std::lock_guard lock(store.table_mutex);
    if (auto it = store.table.find(label); it != store.table.end()) record = it->second;
  }
  // What was read before a failing query is kept, as if written in place.
  auto outcome = read_into(window, flags, record);
  std::lock_guard lock(store.table_mutex);
  store.table[label] = record;
  return outcome;
}

std::expected<void, std::string> restore_window(WindowStateStore& store, Window& window, SavedStateMask flags) {
  RestoringHold hold(store.restoring);
  const std::string label = window.label();
  std::optional<SavedWindowRecord> saved;
  {
    std::lock_guard lock(store.table_mutex);
    // A record that says nothing beyond the defaults is no record.
    if (auto it = store.table.find(label); it != store.table.end() && it->second != SavedWindowRecord{}) {
      saved = it->second;
    }
  }
  if (saved) return apply_record(window, *saved, flags);

  auto current = record_of(window, flags);
  if (!current) return std::unexpected(current.error());
  {
    std::lock_guard lock(store.table_mutex);
    store.table[label] = *current;
  }
  if (flags & kStateVisible) return show_and_focus(window);
  return {};
}

std::expected<void, std::string> save_window_state(WindowStateStore& store, framework::AppHandle& app,
                                                   SavedStateMask flags) {
  auto path = window_state_path(store.settings);
  if (!path) return std::unexpected(path.error());
  std::vector<std::string> labels;
  {
    std::lock_guard lock(store.table_mutex);
    for (const auto& entry : store.table) labels.push_back(entry.first);
  }
  for (const std::string& label : labels) {
    if (std::shared_ptr<Window> window = app.window(label)) {
      if (auto refreshed = refresh_record(store, *window, flags); !refreshed) return refreshed;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(path->parent_path(), ec);
  if (ec) return std::unexpected(ec.message() + ": " + path->parent_path().string());
  std::string text;
  {
    std::lock_guard lock(store.table_mutex);
    text = encode_window_state(store.table);
  }
  // A save cut short by a kill leaves its temporary copy behind; this one process alone writes the file,
  // so any such copy is stale by now.
  platform::remove_stale_replace_temporaries(*path);
  return platform::replace_file(*path, text);
}

framework::Service window_state_service(WindowStateSettings settings) {
  auto store = std::make_shared<WindowStateStore>();
  store->settings = std::move(settings);
  return window_state_service(std::move(store));
}

framework::Service window_state_service(std::shared_ptr<WindowStateStore> store) {
  framework::Service service;
  service.name = "window-state";
  service.setup = [store](framework::AppHandle&) -> framework::Status {
    WindowStateTable table = load_window_state(store->settings);
    std::lock_guard lock(store->table_mutex);
    store->table = std::move(table);
    return {};
  };
  service.window_created = [store](framework::AppHandle&, Window& window) {
    (void)restore_window(*store, window, store->settings.flags);
    std::lock_guard lock(store->table_mutex);
    const std::string label = window.label();
    store->table.try_emplace(label);
    store->watched.insert(label);
  };
  service.window_event = [store](framework::AppHandle&, Window& window, framework::WindowEvent& event) {
    follow_event(*store, window, event);
  };
  service.page_script = std::string(kWindowStatePageApiScript);
  service.command = [store](framework::Invocation& invocation) { return answer_command(*store, invocation); };
  service.exit = [store](framework::AppHandle& app) { (void)save_window_state(*store, app, store->settings.flags); };
  return service;
}

}  // namespace corvela::services

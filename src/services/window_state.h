#pragma once
// The saved state of windows: which parts are kept, one window's record, the table of records by window
// label, and the file form of that table (a JSON object of records, pretty-printed).

#include <cstdint>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace corvela::services {

// SavedStateMask: the parts of a window's state that are recorded and applied.
using SavedStateMask = std::uint32_t;
inline constexpr SavedStateMask kStateSize = 1;          // inner size
inline constexpr SavedStateMask kStatePosition = 2;      // outer position
inline constexpr SavedStateMask kStateMaximized = 4;     // maximized flag
inline constexpr SavedStateMask kStateVisible = 8;       // visibility
inline constexpr SavedStateMask kStateDecorations = 16;  // window decorations
inline constexpr SavedStateMask kStateFullscreen = 32;   // full-screen flag
inline constexpr SavedStateMask kStateAll = 63;

// One window's record. Sizes and positions are physical pixels of the virtual screen. The defaults are
// the record of a window with nothing recorded.
struct SavedWindowRecord {
  std::uint32_t width = 0;   // inner width
  std::uint32_t height = 0;  // inner height
  std::int32_t x = 0;        // outer left edge
  std::int32_t y = 0;        // outer top edge
  std::int32_t prev_x = 0;   // x before the last recorded move
  std::int32_t prev_y = 0;   // y before the last recorded move
  bool maximized = false;
  bool visible = true;
  bool decorated = true;
  bool fullscreen = false;
  bool operator==(const SavedWindowRecord&) const = default;
};

using WindowStateTable = std::map<std::string, SavedWindowRecord, std::less<>>;

// Reads the file form: one object of records by label, each record with all ten keys of the right type and
// range (other keys skipped). Duplicate keys, trailing text and anything else out of form are refused
// with a description.
std::expected<WindowStateTable, std::string> parse_window_state(std::string_view text);

// The file form: two spaces of indent per level, ": " between key and value, the record keys in their
// fixed order, no line break after the closing brace.
std::string encode_window_state(const WindowStateTable& table);

}  // namespace corvela::services

#pragma once
// A desktop window holding a web view, as the host's handlers see it. Every operation answers a value or
// the framework's description of the failure.

#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <vector>

namespace corvela::framework {

using Status = std::expected<void, std::string>;
template <class T>
using Result = std::expected<T, std::string>;

struct Size {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const Size&) const = default;
};

struct Position {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const Position&) const = default;
};

struct Monitor {
  Position position;  // physical pixels of the virtual screen
  Size size;
};

// What happened to a window. Only the close request carries a way to cancel it.
struct WindowEvent {
  enum class Kind { CloseRequested, Moved, Resized, Focused, Unfocused, Destroyed, Other };
  Kind kind = Kind::Other;
  Position position;                   // Moved: the new outer position
  Size size;                           // Resized: the new inner size
  std::function<void()> cancel_close;  // CloseRequested: keeps the window open
};

class Window {
 public:
  virtual ~Window() = default;

  virtual std::string label() const = 0;

  virtual Status show() = 0;
  virtual Status hide() = 0;
  virtual Status unminimize() = 0;
  virtual Status set_focus() = 0;
  virtual Status maximize() = 0;

  virtual Result<bool> is_fullscreen() = 0;
  virtual Status set_fullscreen(bool on) = 0;
  virtual Result<bool> is_maximized() = 0;
  virtual Result<bool> is_minimized() = 0;
  virtual Result<bool> is_visible() = 0;
  virtual Result<bool> is_decorated() = 0;
  virtual Status set_decorations(bool on) = 0;

  virtual Result<Size> inner_size() = 0;         // physical pixels
  virtual Status set_inner_size(Size size) = 0;  // physical pixels
  virtual Result<Position> outer_position() = 0;
  virtual Status set_outer_position(Position position) = 0;
  virtual Result<std::vector<Monitor>> monitors() = 0;

  // On the window's web view.
  virtual Status eval(const std::string& script) = 0;
  virtual Status navigate(const std::string& url) = 0;
};

}  // namespace corvela::framework

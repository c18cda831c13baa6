/*
 * Lets code that drives a framework::Window run through its success paths without a real one.
 * Queries answer with constants, and setters drop what they are given, so after maximize() the
 * window still reports that it is not maximized, and its inner size stays 1024 by 768. The
 * exceptions are the label, fixed at construction, and the fullscreen flag, which is the only
 * state that a call can change.
 */
#pragma once
// A window that does nothing and always succeeds: the fuzz targets care about what reaches it, not what it
// does.

#include <string>
#include <utility>

#include "framework/window.h"

namespace corvela::fuzz {

class NullWindow final : public framework::Window {
 public:
  explicit NullWindow(std::string label) : label_(std::move(label)) {}

  std::string label() const override { return label_; }
  framework::Status show() override { return {}; }
  framework::Status hide() override { return {}; }
  framework::Status unminimize() override { return {}; }
  framework::Status set_focus() override { return {}; }
  framework::Status maximize() override { return {}; }
  framework::Result<bool> is_fullscreen() override { return fullscreen_; }
  // The flag is kept so that a caller which toggles fullscreen by reading it first sees both
  // states in turn.
  framework::Status set_fullscreen(bool on) override {
    fullscreen_ = on;
    return {};
  }
  framework::Result<bool> is_maximized() override { return false; }
  framework::Result<bool> is_minimized() override { return false; }
  framework::Result<bool> is_visible() override { return true; }
  framework::Result<bool> is_decorated() override { return true; }
  framework::Status set_decorations(bool) override { return {}; }
  framework::Result<framework::Size> inner_size() override { return framework::Size{1024, 768}; }
  framework::Status set_inner_size(framework::Size) override { return {}; }
  framework::Result<framework::Position> outer_position() override { return framework::Position{}; }
  framework::Status set_outer_position(framework::Position) override { return {}; }
  // One monitor at the origin, so code that looks for a monitor finds a non-empty list.
  framework::Result<std::vector<framework::Monitor>> monitors() override {
    return std::vector<framework::Monitor>{{{0, 0}, {1920, 1080}}};
  }
  framework::Status eval(const std::string&) override { return {}; }
  framework::Status navigate(const std::string&) override { return {}; }

 private:
  std::string label_;
  bool fullscreen_ = false;
};

}  // namespace corvela::fuzz

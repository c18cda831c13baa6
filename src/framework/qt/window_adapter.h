#pragma once
// The framework's window on Qt: the framework::Window face of a WindowWidget.

#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "framework/window.h"

namespace corvela::framework::qt {

class WindowWidget;

// The framework::Window over a WindowWidget: what handlers hold, the window by its label, answering a
// failure once the widget is gone.
class WindowAdapter final : public Window {
 public:
  WindowAdapter(std::string label, WindowWidget* window) : label_(std::move(label)), window_(window) {}

  std::string label() const override { return label_; }
  Status show() override;
  Status hide() override;
  Status unminimize() override;
  Status set_focus() override;
  Status maximize() override;
  Result<bool> is_fullscreen() override;
  Status set_fullscreen(bool on) override;
  Result<bool> is_maximized() override;
  Result<bool> is_minimized() override;
  Result<bool> is_visible() override;
  Result<bool> is_decorated() override;
  Status set_decorations(bool on) override;
  Result<Size> inner_size() override;
  Status set_inner_size(Size size) override;
  Result<Position> outer_position() override;
  Status set_outer_position(Position position) override;
  Result<std::vector<Monitor>> monitors() override;
  Status eval(const std::string& script) override;
  Status navigate(const std::string& url) override;

 private:
  std::string label_;
  QPointer<WindowWidget> window_;
};

}  // namespace corvela::framework::qt

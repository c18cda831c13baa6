#include "framework/qt/window_adapter.h"

#include <cmath>

#include <QGuiApplication>
#include <QScreen>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>

#include "framework/qt/window_widget.h"

namespace corvela::framework::qt {

namespace {

const std::string kWindowGone = "the window no longer exists";

}  // namespace

Status WindowAdapter::show() {
  if (!window_) return std::unexpected(kWindowGone);
  window_->show();
  return {};
}

Status WindowAdapter::hide() {
  if (!window_) return std::unexpected(kWindowGone);
  window_->hide();
  return {};
}

Status WindowAdapter::unminimize() {
  if (!window_) return std::unexpected(kWindowGone);
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  return {};
}

Status WindowAdapter::set_focus() {
  if (!window_) return std::unexpected(kWindowGone);
  window_->raise();
  window_->activateWindow();
  return {};
}

Status WindowAdapter::maximize() {
  if (!window_) return std::unexpected(kWindowGone);
  if (window_->isMaximized()) return {};
  const QRect before = window_->frameGeometry();
  window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  // Done once the window manager has given it the maximized frame (with none, nothing moves).
  window_->settle(
      [w = window_.data(), before] { return w->isMaximized() && (w->frameGeometry() != before || !w->framed()); });
  return {};
}

Result<bool> WindowAdapter::is_fullscreen() {
  if (!window_) return std::unexpected(kWindowGone);
  return window_->isFullScreen();
}

Status WindowAdapter::set_fullscreen(bool on) {
  if (!window_) return std::unexpected(kWindowGone);
  // The state alone: a hidden window stays hidden, a shown one is not raised or focused.
  Qt::WindowStates state = window_->windowState();
  if (state.testFlag(Qt::WindowFullScreen) == on) return {};
  const QRect before = window_->frameGeometry();
  window_->setWindowState(on ? (state | Qt::WindowFullScreen) : (state & ~Qt::WindowFullScreen));
  window_->settle([w = window_.data(), before, on] {
    return w->isFullScreen() == on && (w->frameGeometry() != before || !w->framed());
  });
  return {};
}

Result<bool> WindowAdapter::is_maximized() {
  if (!window_) return std::unexpected(kWindowGone);
  return window_->isMaximized();
}

Result<bool> WindowAdapter::is_minimized() {
  if (!window_) return std::unexpected(kWindowGone);
  return window_->isMinimized();
}

Result<bool> WindowAdapter::is_visible() {
  if (!window_) return std::unexpected(kWindowGone);
  return window_->isVisible();
}

Result<bool> WindowAdapter::is_decorated() {
  if (!window_) return std::unexpected(kWindowGone);
  return !window_->windowFlags().testFlag(Qt::FramelessWindowHint);
}

Status WindowAdapter::set_decorations(bool on) {
  if (!window_) return std::unexpected(kWindowGone);
  const bool visible = window_->isVisible();
  window_->setWindowFlag(Qt::FramelessWindowHint, !on);
  if (visible) window_->show();  // changing the flags hides a window
  return {};
}

Result<Size> WindowAdapter::inner_size() {
  if (!window_) return std::unexpected(kWindowGone);
  return physical(window_->size(), window_->devicePixelRatioF());
}

Status WindowAdapter::set_inner_size(Size size) {
  if (!window_) return std::unexpected(kWindowGone);
  const qreal ratio = window_->devicePixelRatioF();
  const QSize wanted(static_cast<int>(std::lround(size.width / ratio)),
                     static_cast<int>(std::lround(size.height / ratio)));
  if (window_->size() == wanted) return {};
  window_->resize(wanted);
  // The size the window got (the minimum size may have bounded it) once the window manager has answered.
  window_->settle([w = window_.data(), wanted = window_->size()] { return w->size() == wanted; });
  return {};
}

Result<Position> WindowAdapter::outer_position() {
  if (!window_) return std::unexpected(kWindowGone);
  return physical(window_->frameGeometry().topLeft(), window_->devicePixelRatioF());
}

Status WindowAdapter::set_outer_position(Position position) {
  if (!window_) return std::unexpected(kWindowGone);
  const qreal ratio = window_->devicePixelRatioF();
  const QPoint outer(static_cast<int>(std::lround(position.x / ratio)),
                     static_cast<int>(std::lround(position.y / ratio)));
  // The position is the frame's. A window just shown may not be framed yet, and a move then would place
  // its inner area there: the frame is waited for first (a window manager frames a window before it maps
  // it, so once it shows, its frame is known), and the inner area placed inside it.
  window_->settle([] { return true; });
  if (!window_) return std::unexpected(kWindowGone);
  if (window_->frameGeometry().topLeft() == outer) return {};
  const QMargins frame = window_->windowHandle() != nullptr ? window_->windowHandle()->frameMargins() : QMargins();
  window_->setGeometry(QRect(outer + QPoint(frame.left(), frame.top()), window_->size()));
  window_->settle([w = window_.data(), outer] { return w->frameGeometry().topLeft() == outer; });
  return {};
}

Result<std::vector<Monitor>> WindowAdapter::monitors() {
  std::vector<Monitor> list;
  for (QScreen* screen : QGuiApplication::screens()) {
    const qreal ratio = screen->devicePixelRatio();
    list.push_back(Monitor{physical(screen->geometry().topLeft(), ratio), physical(screen->geometry().size(), ratio)});
  }
  return list;
}

Status WindowAdapter::eval(const std::string& script) {
  if (!window_) return std::unexpected(kWindowGone);
  window_->view()->page()->runJavaScript(QString::fromStdString(script));
  return {};
}

Status WindowAdapter::navigate(const std::string& url) {
  if (!window_) return std::unexpected(kWindowGone);
  const QUrl target(QString::fromStdString(url), QUrl::StrictMode);
  if (!target.isValid() || target.isRelative()) return std::unexpected("invalid URL: " + url);
  window_->view()->page()->load(target);
  return {};
}

}  // namespace corvela::framework::qt

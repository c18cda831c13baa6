#pragma once
// The Qt widget of a window: a top-level QWidget holding one web view and its bridge.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QElapsedTimer>
#include <QString>
#include <QWidget>

#include "framework/window.h"
#include "framework/window_system.h"
#include "manifest/manifest.h"

class QWebEngineProfile;
class QWebEngineView;

namespace corvela::framework::qt {

class BridgeEndpoint;
class WindowAdapter;

class WindowWidget final : public QWidget {
  Q_OBJECT
 public:
  // `bridge_script` is injected into every page at document creation; `invoke_key` is the run's key.
  // `first_page_shown` runs once, when the first page has loaded.
  WindowWidget(const manifest::WindowSettings& settings, QWebEngineProfile* profile, const QString& bridge_script,
               const std::string& invoke_key, WindowHooks hooks, std::function<void()> first_page_shown = {});
  ~WindowWidget() override;

  QWebEngineView* view() const { return view_; }
  BridgeEndpoint* endpoint() const { return endpoint_; }
  void set_face(std::weak_ptr<WindowAdapter> face) { face_ = std::move(face); }
  bool zoom_hotkeys_enabled() const { return zoom_hotkeys_enabled_; }
  // Waits (a bounded time) until the page has taken every message sent to it so far, so that a reply sent
  // just before the exit still reaches it.
  void drain_page();
  // Closes the reply route: replies settled from now on are dropped.
  void close_route();
  // Lets the window manager answer the geometry and state requests made so far: handles the window
  // system's events (user input waits, and so do page calls) until `reached` holds and the window has
  // kept still for a moment, or a second has passed. The moves and resizes of those answers so reach the
  // event hooks while the caller is still at work: a restore sees its own events as its own, and a later
  // request finds the frame already in place. Nothing to wait for while the window is hidden.
  void settle(const std::function<bool()>& reached);
  // Whether the window manager has put a frame around the window (never, with no window manager).
  bool framed() const;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  // The keys the page left unhandled come here from the web view: the browser's own keys for one page.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void deliver(Invocation invocation, ReadArgs read_args);
  void hand_over(Invocation invocation, ReadArgs read_args);
  void deliver_held();
  // The page's process has ended: before the first page the start fails; after it the page comes back.
  void page_process_ended(bool abnormal, int code);
  void recover_page();
  // After a recovery: whether the page has its bridge, reloading it when it has not.
  void check_bridge();
  void bridge_checked(bool present);
  void report(WindowEvent& event);

  std::string label_;
  bool zoom_hotkeys_enabled_ = false;
  bool accelerator_keys_ = false;
  bool first_page_shown_ = false;
  bool closing_ = false;
  QString recovery_url_;
  // When the page's process died lately (the last minute), and when the recovery page was last shown.
  std::vector<std::chrono::steady_clock::time_point> page_deaths_;
  std::optional<std::chrono::steady_clock::time_point> recovery_shown_;
  // Loads of a recovered page still to be checked for the bridge (see bridge_checked()).
  int bridge_checks_left_ = 0;
  QWebEngineView* view_ = nullptr;
  BridgeEndpoint* endpoint_ = nullptr;
  WindowHooks hooks_;
  std::weak_ptr<WindowAdapter> face_;
  QElapsedTimer since_change_;  // since the last move, resize or state change
  int settling_ = 0;
  std::deque<std::pair<Invocation, ReadArgs>> held_;  // page calls that came while settling
};

// Keeps Ctrl+wheel and pinch gestures from zooming the pages of windows whose zoom hot keys are off.
// (The web engine binds no zoom to Ctrl+plus/minus/0; the wheel and the pinch are what it zooms on.)
class ZoomGuard final : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Qt's logical pixels in the framework's physical ones, at a device pixel ratio.
Position physical(const QPoint& point, qreal ratio);
Size physical(const QSize& size, qreal ratio);

// The address of a page of the local scheme: ruzudev://localhost/<page>.
QString local_page_url(const std::string& page);

}  // namespace corvela::framework::qt

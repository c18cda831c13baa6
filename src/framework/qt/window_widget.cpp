#include "framework/qt/window_widget.h"

#include "framework/qt/window_adapter.h"

#include <cmath>

#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>
#include <QWindow>

#include "framework/qt/bridge_endpoint.h"
#include "framework/qt/frame_extents.h"
#include "framework/qt/scheme_handler.h"

namespace corvela::framework::qt {

namespace {

int logical(double value) { return static_cast<int>(std::lround(value)); }

// The keys a Chromium browser window has for the one page it shows. Zoom has none (the zoom hot keys are
// a setting of their own) and F11 none: the page alone decides on full screen.
struct AcceleratorKey {
  int key;
  Qt::KeyboardModifiers modifiers;
  QWebEnginePage::WebAction action;
};

const AcceleratorKey kAcceleratorKeys[] = {
    {Qt::Key_F5, Qt::NoModifier, QWebEnginePage::Reload},
    {Qt::Key_R, Qt::ControlModifier, QWebEnginePage::Reload},
    {Qt::Key_F5, Qt::ControlModifier, QWebEnginePage::ReloadAndBypassCache},
    {Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, QWebEnginePage::ReloadAndBypassCache},
    {Qt::Key_Left, Qt::AltModifier, QWebEnginePage::Back},
    {Qt::Key_Right, Qt::AltModifier, QWebEnginePage::Forward},
};

}  // namespace

Position physical(const QPoint& point, qreal ratio) {
  return Position{static_cast<std::int32_t>(std::lround(point.x() * ratio)),
                  static_cast<std::int32_t>(std::lround(point.y() * ratio))};
}

Size physical(const QSize& size, qreal ratio) {
  return Size{static_cast<std::uint32_t>(std::lround(size.width() * ratio)),
              static_cast<std::uint32_t>(std::lround(size.height() * ratio))};
}

QString local_page_url(const std::string& page) {
  QString path = QString::fromStdString(page);
  while (path.startsWith(u'/')) path.remove(0, 1);
  return QStringLiteral("%1://%2/%3").arg(QLatin1String(kLocalScheme), QLatin1String(kLocalHost), path);
}

WindowWidget::WindowWidget(const manifest::WindowSettings& settings, QWebEngineProfile* profile,
                           const QString& bridge_script, const std::string& invoke_key, WindowHooks hooks,
                           std::function<void()> first_page_shown)
    : label_(settings.label),
      zoom_hotkeys_enabled_(settings.zoom_hotkeys_enabled),
      accelerator_keys_(settings.browser_accelerator_keys),
      recovery_url_(settings.recovery_url.empty() ? QString() : local_page_url(settings.recovery_url)),
      hooks_(std::move(hooks)) {
  setWindowTitle(QString::fromStdString(settings.title));
  resize(logical(settings.inner_size.width), logical(settings.inner_size.height));
  if (settings.min_inner_size) {
    setMinimumSize(logical(settings.min_inner_size->width), logical(settings.min_inner_size->height));
  }
  if (settings.max_inner_size) {
    setMaximumSize(logical(settings.max_inner_size->width), logical(settings.max_inner_size->height));
  }
  if (!settings.resizable) setFixedSize(size());
  Qt::WindowFlags flags = windowFlags() | Qt::Window;
  if (!settings.decorations) flags |= Qt::FramelessWindowHint;
  if (settings.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (settings.always_on_bottom) flags |= Qt::WindowStaysOnBottomHint;
  if (!settings.maximizable) flags &= ~Qt::WindowMaximizeButtonHint;
  if (!settings.minimizable) flags &= ~Qt::WindowMinimizeButtonHint;
  if (!settings.closable) flags &= ~Qt::WindowCloseButtonHint;
  setWindowFlags(flags);
  if (settings.x && settings.y) {
    move(logical(*settings.x), logical(*settings.y));
  } else if (settings.center) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      QRect frame = frameGeometry();
      frame.moveCenter(screen->availableGeometry().center());
      move(frame.topLeft());
    }
  }

  view_ = new QWebEngineView(this);
  auto* page = new QWebEnginePage(profile, view_);
  view_->setPage(page);
  view_->setAcceptDrops(settings.drag_drop_enabled);
  setAcceptDrops(settings.drag_drop_enabled);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(view_);

  QWebEngineScript script;
  script.setName(QStringLiteral("ruzudev-bridge"));
  // One script, so that the services' page APIs run after the bridge whatever order the engine keeps.
  QString source = bridge_script;
  for (const std::string& api : hooks_.page_scripts) source += u'\n' + QString::fromStdString(api);
  script.setSourceCode(source);
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(false);
  page->scripts().insert(script);

  endpoint_ = new BridgeEndpoint(
      invoke_key,
      [this](Invocation invocation, ReadArgs read_args) { deliver(std::move(invocation), std::move(read_args)); },
      this);
  auto* channel = new QWebChannel(page);
  channel->registerObject(QStringLiteral("ruzudevHost"), endpoint_);
  page->setWebChannel(channel, QWebEngineScript::MainWorld);

  // Until the first page has loaded, a page process that dies means the engine cannot run here (a
  // missing or broken helper, a sandbox it cannot set up): the start fails instead of showing nothing.
  connect(page, &QWebEnginePage::loadFinished, this, [this, shown = std::move(first_page_shown)](bool ok) {
    if (ok && bridge_checks_left_ > 0) check_bridge();
    if (!ok || first_page_shown_) return;
    first_page_shown_ = true;
    if (shown) shown();
  });
  connect(page, &QWebEnginePage::renderProcessTerminated, this,
          [this](QWebEnginePage::RenderProcessTerminationStatus status, int code) {
            page_process_ended(status != QWebEnginePage::NormalTerminationStatus, code);
          });
  page->load(QUrl(local_page_url(settings.url)));

  if (settings.fullscreen) setWindowState(windowState() | Qt::WindowFullScreen);
  if (settings.maximized) setWindowState(windowState() | Qt::WindowMaximized);
  if (settings.visible) {
    show();
    if (settings.focus) {
      raise();
      activateWindow();
    }
  }
}

WindowWidget::~WindowWidget() {
  close_route();
  // The page before its view, the view before the window: a web view torn down with its window after
  // its page process has died takes the window's native resources with it.
  if (view_ != nullptr) {
    delete view_->page();
    delete view_;
    view_ = nullptr;
  }
}

void WindowWidget::page_process_ended(bool abnormal, int code) {
  if (closing_) return;
  if (!first_page_shown_) {
    if (abnormal && hooks_.failed) {
      hooks_.failed("el motor web no pudo mostrar la ventana " + label_ + " (proceso de página terminado, código " +
                    std::to_string(code) + ")");
    }
    return;
  }
  // Killed, crashed or out of memory, the page is gone and the window would stay blank; the engine is told
  // to bring it back after it has finished with the dead process.
  QTimer::singleShot(0, this, [this] { recover_page(); });
}

void WindowWidget::recover_page() {
  using namespace std::chrono;
  constexpr auto kDeathWindow = minutes(1);
  constexpr std::size_t kDeathsBeforeRecoveryPage = 3;
  // A recovery page that dies as well is shown again only after a pause, never in a tight loop.
  constexpr auto kRecoveryPause = seconds(5);
  // How many loads of the recovered page may come without its bridge before it is left as it is.
  constexpr int kBridgeChecks = 3;

  if (closing_) return;
  QWebEnginePage* page = view_->page();
  const auto now = steady_clock::now();
  std::erase_if(page_deaths_, [&](steady_clock::time_point at) { return now - at > kDeathWindow; });
  page_deaths_.push_back(now);
  bridge_checks_left_ = kBridgeChecks;
  if (page_deaths_.size() < kDeathsBeforeRecoveryPage || recovery_url_.isEmpty()) {
    // The page that was shown, as it was asked for.
    page->triggerAction(QWebEnginePage::Reload);
    return;
  }
  page_deaths_.clear();
  const bool shown_lately = recovery_shown_ && now - *recovery_shown_ < kDeathWindow;
  recovery_shown_ = now;
  const auto show = [this] {
    if (!closing_) view_->page()->load(QUrl(recovery_url_));
  };
  if (shown_lately) {
    QTimer::singleShot(duration_cast<milliseconds>(kRecoveryPause), this, show);
  } else {
    show();
  }
}

void WindowWidget::check_bridge() {
  view_->page()->runJavaScript(QStringLiteral("typeof window.ruzudevBridge === 'object'"), QWebEngineScript::MainWorld,
                               [self = QPointer<WindowWidget>(this)](const QVariant& present) {
                                 if (self) self->bridge_checked(present.toBool());
                               });
}

void WindowWidget::bridge_checked(bool present) {
  if (closing_ || bridge_checks_left_ <= 0) return;
  if (present || --bridge_checks_left_ == 0) {
    bridge_checks_left_ = 0;
    return;
  }
  // A fresh page process can run its first document without the injected scripts, which the engine
  // then never hands it (seen under load): the page shows without its bridge. Handed to the page again,
  // the scripts reach its current process, and the reload runs them.
  QWebEngineScriptCollection& scripts = view_->page()->scripts();
  for (const QWebEngineScript& script : scripts.find(QStringLiteral("ruzudev-bridge"))) {
    scripts.remove(script);
    scripts.insert(script);
  }
  view_->page()->triggerAction(QWebEnginePage::Reload);
}

void WindowWidget::close_route() {
  closing_ = true;
  if (!endpoint_) return;
  auto route = endpoint_->route();
  std::lock_guard lock(route->mutex);
  route->open = false;
}

void WindowWidget::drain_page() {
  QWebEnginePage* page = view_->page();
  if (page == nullptr || !first_page_shown_) return;
  // A script run after the last reply comes back only once the page has taken that reply; the short
  // pause after it lets the page's own answers to its callers leave too. The engine may call the
  // callback late (when the page goes away), so it holds only what it shares with this wait.
  struct Wait {
    QEventLoop loop;
    bool answered = false;
  };
  auto wait = std::make_shared<Wait>();
  page->runJavaScript(QStringLiteral("0"), [weak = std::weak_ptr<Wait>(wait)](const QVariant&) {
    if (auto w = weak.lock()) {
      w->answered = true;
      w->loop.quit();
    }
  });
  QTimer::singleShot(1000, &wait->loop, &QEventLoop::quit);
  if (!wait->answered) wait->loop.exec();
  QDeadlineTimer pause(50);
  while (!pause.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool ZoomGuard::eventFilter(QObject* watched, QEvent* event) {
  const bool zoom_wheel =
      event->type() == QEvent::Wheel && static_cast<QWheelEvent*>(event)->modifiers().testFlag(Qt::ControlModifier);
  const bool pinch = event->type() == QEvent::NativeGesture &&
                     static_cast<QNativeGestureEvent*>(event)->gestureType() == Qt::ZoomNativeGesture;
  if (!zoom_wheel && !pinch) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  auto* window = qobject_cast<WindowWidget*>(widget->window());
  return window != nullptr && !window->zoom_hotkeys_enabled();
}

void WindowWidget::deliver(Invocation invocation, ReadArgs read_args) {
  // In their order: while a wait for the window manager runs, and until what came during it has gone.
  if (settling_ > 0 || !held_.empty()) {
    held_.emplace_back(std::move(invocation), std::move(read_args));
    return;
  }
  hand_over(std::move(invocation), std::move(read_args));
}

void WindowWidget::hand_over(Invocation invocation, ReadArgs read_args) {
  invocation.window = face_.lock();
  invocation.sender_url = view_->page()->url().toString(QUrl::FullyEncoded).toStdString();
  invocation.webview_label = label_;
  if (hooks_.invoke) hooks_.invoke(std::move(invocation), std::move(read_args));
}

void WindowWidget::deliver_held() {
  // One at a time: a call handed over here may wait for the window manager in its turn.
  while (settling_ == 0 && !held_.empty()) {
    auto [invocation, read_args] = std::move(held_.front());
    held_.pop_front();
    hand_over(std::move(invocation), std::move(read_args));
  }
}

bool WindowWidget::framed() const {
  const QWindow* native = windowHandle();
  return native != nullptr && !native->frameMargins().isNull();
}

void WindowWidget::settle(const std::function<bool()>& reached) {
  // The window manager answers within milliseconds; the cap is for one that never does.
  constexpr qint64 kStillMs = 100;
  constexpr int kLongestMs = 1000;
  if (!isVisible()) return;
  const QDeadlineTimer deadline(kLongestMs);
  since_change_.start();
  const auto done = [&] {
    const QWindow* native = windowHandle();
    const bool shown = native != nullptr && native->isExposed();
    return deadline.hasExpired() || (shown && reached() && since_change_.elapsed() >= kStillMs);
  };
  ++settling_;
  const QPointer<WindowWidget> self(this);  // the window may go while the loop runs (the program ends)
  QEventLoop loop;
  QTimer tick;
  connect(&tick, &QTimer::timeout, &loop, [&] {
    if (!self || done()) loop.quit();
  });
  tick.start(10);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
  if (!self) return;
  --settling_;
  if (settling_ == 0 && !held_.empty()) QTimer::singleShot(0, this, [this] { deliver_held(); });
}

void WindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) since_change_.start();
}

void WindowWidget::report(WindowEvent& event) {
  std::shared_ptr<WindowAdapter> face = face_.lock();
  if (face && hooks_.event) hooks_.event(*face, event);
}

void WindowWidget::keyPressEvent(QKeyEvent* event) {
  if (accelerator_keys_ && view_ != nullptr) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    for (const AcceleratorKey& accelerator : kAcceleratorKeys) {
      if (event->key() == accelerator.key && modifiers == accelerator.modifiers) {
        view_->page()->triggerAction(accelerator.action);
        event->accept();
        return;
      }
    }
  }
  QWidget::keyPressEvent(event);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
  bool cancelled = false;
  WindowEvent close;
  close.kind = WindowEvent::Kind::CloseRequested;
  close.cancel_close = [&cancelled] { cancelled = true; };
  report(close);
  if (cancelled) {
    event->ignore();
  } else {
    event->accept();
  }
}

void WindowWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  since_change_.start();
  WindowEvent moved;
  moved.kind = WindowEvent::Kind::Moved;
  // The frame's position from the frame the window manager states now: while it re-frames the window (a
  // maximize drops the border first) Qt's own margins lag, and the inner area's step would pass for a move.
  QPoint outer = frameGeometry().topLeft();
  if (auto extents = stated_frame_extents(*this)) {
    const qreal ratio = devicePixelRatioF();
    outer = geometry().topLeft() - QPoint(qRound(extents->left() / ratio), qRound(extents->top() / ratio));
  }
  moved.position = physical(outer, devicePixelRatioF());
  report(moved);
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  since_change_.start();
  WindowEvent resized;
  resized.kind = WindowEvent::Kind::Resized;
  resized.size = physical(event->size(), devicePixelRatioF());
  report(resized);
}

}  // namespace corvela::framework::qt

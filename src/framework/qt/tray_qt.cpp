#include "framework/qt/tray_qt.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalBlocker>
#include <QSystemTrayIcon>

namespace corvela::framework::qt {

namespace {

using Event = TrayIconEvent;

// Shown as written: a '&' would otherwise mark a mnemonic and vanish from the text.
QString entry_text(const std::string& text) {
  return QString::fromStdString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

Status set_accelerator(QAction* action, const std::string& id, const std::optional<std::string>& accelerator) {
  if (!accelerator) return {};
  const QKeySequence keys = QKeySequence::fromString(QString::fromStdString(*accelerator), QKeySequence::PortableText);
  if (keys.isEmpty() || keys[0].key() == Qt::Key_unknown) {
    return std::unexpected("the accelerator " + *accelerator + " of the menu entry " + id +
                           " is not a key combination");
  }
  action->setShortcut(keys);
  return {};
}

// Physical pixels of the screen the point is on.
Position physical(QPoint point) {
  const QScreen* screen = QGuiApplication::screenAt(point);
  const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
  return Position{static_cast<std::int32_t>(point.x() * ratio), static_cast<std::int32_t>(point.y() * ratio)};
}

Rect physical(QRect rect) {
  const QScreen* screen = QGuiApplication::screenAt(rect.center());
  const qreal ratio = screen != nullptr ? screen->devicePixelRatio() : 1.0;
  return Rect{physical(rect.topLeft()), Size{static_cast<std::uint32_t>(rect.width() * ratio),
                                             static_cast<std::uint32_t>(rect.height() * ratio)}};
}

// One tray icon with its menu. The icon reports a click through QSystemTrayIcon::activated: where the
// platform reports it at the button's press (X11's notification area), the button is still held then, and
// the release is awaited so that the handler sees the button go down and then up; where it reports the
// click once the button is up (Windows, a D-Bus notification host), the release has already happened.
class TrayHost final : public QObject {
 public:
  TrayHost(std::string id, TraySettings settings) : id_(std::move(id)), settings_(std::move(settings)) {}
  ~TrayHost() override {
    icon_.hide();
    icon_.setContextMenu(nullptr);
  }

  Status build() {
    if (settings_.menu) {
      menu_ = std::make_unique<QMenu>();
      for (MenuEntry& entry : settings_.menu->entries) {
        if (Status added = add(entry); !added) return added;
      }
    }
    if (settings_.image == TrayImage::DefaultWindowIcon) {
      // Without a window icon (it could not be loaded) the tray icon has no image of its own.
      const QIcon window_icon = QApplication::windowIcon();
      if (!window_icon.isNull()) icon_.setIcon(window_icon);
    }
    icon_.setToolTip(QString::fromStdString(settings_.tooltip));
    // The menu is not given to the icon: the icon would open it at the press; it opens at the release here.
    QObject::connect(&icon_, &QSystemTrayIcon::activated, this,
                     [this](QSystemTrayIcon::ActivationReason reason) { activated(reason); });
    icon_.show();
    return {};
  }

  const std::string& id() const { return id_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (held_ && event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == *held_) {
      const Qt::MouseButton button = *held_;
      held_.reset();
      qApp->removeEventFilter(this);
      // After the release has reached its window, as the click would be seen where the platform reports
      // it at the release.
      QMetaObject::invokeMethod(this, [this, button] { released(button); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  Status add(MenuEntry& entry) {
    if (std::holds_alternative<Separator>(entry)) {
      menu_->addSeparator();
      return {};
    }
    if (auto* item = std::get_if<MenuItem>(&entry)) {
      QAction* action = menu_->addAction(entry_text(item->text));
      action->setEnabled(item->enabled);
      if (Status keys = set_accelerator(action, item->id, item->accelerator); !keys) return keys;
      QObject::connect(action, &QAction::triggered, this, [this, id = item->id] { chosen(id); });
      return {};
    }
    const std::shared_ptr<CheckItem>& check = std::get<std::shared_ptr<CheckItem>>(entry);
    if (!check) return std::unexpected(std::string("a menu entry is missing"));
    QAction* action = menu_->addAction(entry_text(check->text()));
    action->setCheckable(true);
    action->setChecked(check->checked());
    action->setEnabled(check->enabled());
    if (Status keys = set_accelerator(action, check->id(), check->accelerator()); !keys) return keys;
    QPointer<QAction> shown(action);
    check->attach([shown](bool checked) -> Status {
      if (!shown) return std::unexpected(std::string("the tray menu is gone"));
      const QSignalBlocker quiet(shown.data());
      shown->setChecked(checked);
      return {};
    });
    // The click has flipped the action's mark already; the item learns it before the handler runs.
    std::weak_ptr<CheckItem> weak = check;
    QObject::connect(action, &QAction::triggered, this, [this, weak, id = check->id()](bool checked) {
      if (const auto item = weak.lock()) item->mark_changed(checked);
      chosen(id);
    });
    return {};
  }

  void chosen(const std::string& id) {
    if (settings_.on_menu_event) settings_.on_menu_event(MenuEvent{id});
  }

  void deliver(Event::Kind kind, Event::Button button, Event::ButtonState state) {
    if (!settings_.on_icon_event) return;
    settings_.on_icon_event(Event{kind, button, state, id_, physical(QCursor::pos()), physical(icon_.geometry())});
  }

  void activated(QSystemTrayIcon::ActivationReason reason) {
    Qt::MouseButton qt_button = Qt::NoButton;
    Event::Button button = Event::Button::Left;
    switch (reason) {
      case QSystemTrayIcon::Trigger:
        qt_button = Qt::LeftButton;
        break;
      case QSystemTrayIcon::Context:
        qt_button = Qt::RightButton;
        button = Event::Button::Right;
        break;
      case QSystemTrayIcon::MiddleClick:
        qt_button = Qt::MiddleButton;
        button = Event::Button::Middle;
        break;
      case QSystemTrayIcon::DoubleClick:
        deliver(Event::Kind::DoubleClick, Event::Button::Left, Event::ButtonState::Down);
        return;
      default:
        return;
    }
    if (QGuiApplication::mouseButtons() & qt_button) {
      deliver(Event::Kind::Click, button, Event::ButtonState::Down);
      if (!held_) qApp->installEventFilter(this);
      held_ = qt_button;
      return;
    }
    released(qt_button);
  }

  void released(Qt::MouseButton qt_button) {
    const Event::Button button = qt_button == Qt::RightButton    ? Event::Button::Right
                                 : qt_button == Qt::MiddleButton ? Event::Button::Middle
                                                                 : Event::Button::Left;
    // The handler may end the program; the menu opens only for what is left running.
    deliver(Event::Kind::Click, button, Event::ButtonState::Up);
    const bool opens =
        button == Event::Button::Right || (button == Event::Button::Left && settings_.show_menu_on_left_click);
    if (opens) open_menu();
  }

  // With its bottom-left corner at the pointer; Qt keeps it on the screen.
  void open_menu() {
    if (!menu_ || menu_->isVisible()) return;
    const QPoint pointer = QCursor::pos();
    menu_->popup(pointer - QPoint(0, menu_->sizeHint().height()));
    menu_->activateWindow();
  }

  std::string id_;
  TraySettings settings_;
  QSystemTrayIcon icon_;
  std::unique_ptr<QMenu> menu_;
  std::optional<Qt::MouseButton> held_;
};

// The icons of the process, in creation order; main thread only.
std::vector<std::unique_ptr<TrayHost>>& trays() {
  static std::vector<std::unique_ptr<TrayHost>> held;
  return held;
}

int created = 0;

class TrayHandle final : public TrayIcon {
 public:
  explicit TrayHandle(std::string id) : id_(std::move(id)) {}
  std::string id() const override { return id_; }

 private:
  std::string id_;
};

}  // namespace

Result<std::shared_ptr<TrayIcon>> create_tray(TraySettings settings) {
  if (qApp == nullptr) return std::unexpected(std::string("the tray icon needs the running application"));
  std::string id = "tray-" + std::to_string(++created);
  auto host = std::make_unique<TrayHost>(id, std::move(settings));
  if (Status built = host->build(); !built) return std::unexpected(built.error());
  trays().push_back(std::move(host));
  return std::make_shared<TrayHandle>(std::move(id));
}

void release_trays() { trays().clear(); }

}  // namespace corvela::framework::qt

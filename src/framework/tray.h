#pragma once
// The tray icon and its context menu, as the host builds them: menu entries (plain items, check items, the
// predefined separator), a menu made of them, and the settings a tray icon is created from. The icon is
// created through AppHandle::create_tray; the framework keeps it for the life of the process.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "framework/window.h"

namespace corvela::framework {

// A plain menu entry; its id is what the menu-event handler is told when it is chosen.
struct MenuItem {
  std::string id;
  std::string text;
  bool enabled = true;
  std::optional<std::string> accelerator;  // a key combination such as "Ctrl+R"; none when absent
};

// A menu entry with a check mark, shared by reference between the menu and whoever sets its mark
// (the menu handler, a command). Used on the main thread only.
class CheckItem {
 public:
  CheckItem(std::string id, std::string text, bool enabled, bool checked, std::optional<std::string> accelerator);
  CheckItem(const CheckItem&) = delete;
  CheckItem& operator=(const CheckItem&) = delete;

  const std::string& id() const { return id_; }
  const std::string& text() const { return text_; }
  bool enabled() const { return enabled_; }
  const std::optional<std::string>& accelerator() const { return accelerator_; }
  bool checked() const { return checked_; }

  // Sets the check mark; a menu on screen shows it at once. Fails when the menu cannot show it, and the
  // mark then stays as it was.
  Status set_checked(bool checked);

  // For the tray's implementation: `show` puts a mark on the menu on screen (set_checked calls it), and a
  // mark that a click on the entry flipped is reported through mark_changed.
  void attach(std::function<Status(bool checked)> show);
  void mark_changed(bool checked) { checked_ = checked; }

 private:
  std::string id_;
  std::string text_;
  bool enabled_;
  bool checked_;
  std::optional<std::string> accelerator_;
  std::function<Status(bool)> show_;
};

// The line between groups of entries, drawn the platform's way.
struct Separator {};

using MenuEntry = std::variant<MenuItem, std::shared_ptr<CheckItem>, Separator>;

struct Menu {
  std::vector<MenuEntry> entries;
};

// The builders check what the framework cannot show: an entry without an id, an empty accelerator, two
// entries of one menu with the same id (the handler could not tell them apart).
Result<MenuItem> menu_item(std::string id, std::string text, bool enabled, std::optional<std::string> accelerator);
Result<std::shared_ptr<CheckItem>> check_item(std::string id, std::string text, bool enabled, bool checked,
                                              std::optional<std::string> accelerator);
Result<Separator> predefined_separator();
Result<Menu> menu(std::vector<MenuEntry> entries);

// The id of an entry, empty for a separator.
std::string entry_id(const MenuEntry& entry);

struct MenuEvent {
  std::string id;  // the chosen entry's id
};

struct Rect {
  Position position;
  Size size;
  bool operator==(const Rect&) const = default;
};

// What happened on the tray icon. Position and rectangle are in physical pixels of the virtual screen.
struct TrayIconEvent {
  enum class Kind { Click, DoubleClick, Enter, Move, Leave };
  enum class Button { Left, Right, Middle };
  enum class ButtonState { Up, Down };

  Kind kind = Kind::Click;
  Button button = Button::Left;                // Click and DoubleClick
  ButtonState button_state = ButtonState::Up;  // Click
  std::string id;                              // the tray icon's id
  Position position;                           // the pointer
  Rect rect;                                   // the icon
};

// What the tray icon shows.
enum class TrayImage {
  None,               // no image of its own
  DefaultWindowIcon,  // the application's default window icon, when the framework holds one
};

struct TraySettings {
  std::string tooltip;
  TrayImage image = TrayImage::None;
  std::optional<Menu> menu;
  // The menu opens when the right button is released over the icon; with this on, also on the left.
  bool show_menu_on_left_click = true;
  std::function<void(const MenuEvent& event)> on_menu_event;
  std::function<void(const TrayIconEvent& event)> on_icon_event;
};

// A created tray icon. Dropping the handle does not remove the icon.
class TrayIcon {
 public:
  virtual ~TrayIcon() = default;
  // The id the framework gave the icon; its events carry it.
  virtual std::string id() const = 0;
};

}  // namespace corvela::framework

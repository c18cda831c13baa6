#include "shell/tray.h"

#include <atomic>
#include <expected>
#include <optional>
#include <utility>

#include "services/autostart.h"
#include "shell/app_quit_flag.h"
#include "shell/autostart_check_item.h"

namespace corvela::shell {

namespace {

using framework::AppHandle;
using framework::CheckItem;

std::shared_ptr<framework::Window> main_window(AppHandle& app) { return app.window(kMainWindowLabel); }

// Show, unminimize, focus: each step runs whatever the one before gave, and every error is dropped.
void bring_to_front(framework::Window& window) {
  (void)window.show();
  (void)window.unminimize();
  (void)window.set_focus();
}

// Whether the program is registered to start with the session, or nothing when that cannot be answered.
std::optional<bool> query_registration(const std::shared_ptr<services::Autostart>& service) {
  if (!service || !service->is_enabled) return std::nullopt;
  const std::expected<bool, std::string> answer = service->is_enabled();
  if (!answer) return std::nullopt;
  return *answer;
}

// An unanswerable query counts as "not registered".
bool registered(const std::shared_ptr<services::Autostart>& service) {
  return query_registration(service).value_or(false);
}

void open_entry(AppHandle& app, const std::shared_ptr<CheckItem>&) { show_main_window(app); }

// The page reloads where it is; a hidden window stays hidden.
void reload_entry(AppHandle& app, const std::shared_ptr<CheckItem>&) {
  if (const auto window = main_window(app)) (void)window->eval(std::string(kReloadScript));
}

void fullscreen_entry(AppHandle& app, const std::shared_ptr<CheckItem>&) {
  const auto window = main_window(app);
  if (!window) return;
  bring_to_front(*window);
  // Flipping a state that could not be read would be a guess; leave the window as it is then.
  if (const framework::Result<bool> fullscreen = window->is_fullscreen()) (void)window->set_fullscreen(!*fullscreen);
}

// Flips the registration; the mark then shows what the service says it is, not what the click made of it.
void autostart_entry(AppHandle& app, const std::shared_ptr<CheckItem>& item) {
  const auto service = app.state().get<services::Autostart>();
  const bool current = registered(service);
  std::expected<void, std::string> changed = std::unexpected(std::string("no start-with-session service"));
  if (service) {
    const auto& change = current ? service->disable : service->enable;
    if (change) changed = change();
  }
  bool settled = current;
  if (changed) settled = query_registration(service).value_or(!current);
  if (item) (void)item->set_checked(settled);
}

void launcher_entry(AppHandle& app, const std::shared_ptr<CheckItem>&) {
  const auto window = main_window(app);
  if (!window) return;
  (void)window->navigate(std::string(kLauncherAddress));
  bring_to_front(*window);
}

void quit_entry(AppHandle& app, const std::shared_ptr<CheckItem>&) {
  // Set before the exit is asked for, so the close that the exit brings is let through.
  if (const auto flag = app.state().get<AppQuitFlag>()) flag->value.exchange(true, std::memory_order_seq_cst);
  app.request_exit(0);
}

struct EntryAction {
  std::string_view id;
  void (*run)(AppHandle& app, const std::shared_ptr<CheckItem>& autostart_item);
};

constexpr EntryAction kEntryActions[] = {
    {"open", open_entry},           {"reload", reload_entry},     {"fullscreen", fullscreen_entry},
    {"autostart", autostart_entry}, {"launcher", launcher_entry}, {"quit", quit_entry},
};

}  // namespace

framework::Status setup_tray(AppHandle& app) {
  std::vector<framework::MenuEntry> entries;
  std::shared_ptr<CheckItem> autostart_item;
  for (const TrayMenuEntry& entry : kTrayMenu) {
    switch (entry.kind) {
      case TrayMenuEntry::Kind::Item: {
        auto item = framework::menu_item(std::string(entry.id), std::string(entry.text), true, std::nullopt);
        if (!item) return std::unexpected(item.error());
        entries.emplace_back(std::move(*item));
        break;
      }
      case TrayMenuEntry::Kind::Check: {
        const bool checked = registered(app.state().get<services::Autostart>());
        auto item = framework::check_item(std::string(entry.id), std::string(entry.text), true, checked, std::nullopt);
        if (!item) return std::unexpected(item.error());
        autostart_item = *item;
        entries.emplace_back(std::move(*item));
        break;
      }
      case TrayMenuEntry::Kind::Separator: {
        auto separator = framework::predefined_separator();
        if (!separator) return std::unexpected(separator.error());
        entries.emplace_back(*separator);
        break;
      }
    }
  }
  auto menu = framework::menu(std::move(entries));
  if (!menu) return std::unexpected(menu.error());

  // Where set_autostart_enabled finds the entry, so a change made from a page shows in the menu too.
  auto held = std::make_shared<AutostartCheckItem>();
  held->set_checked = [autostart_item](bool checked) { return autostart_item->set_checked(checked); };
  app.state().manage(std::move(held));

  framework::TraySettings settings;
  settings.tooltip = std::string(kTrayTooltip);
  settings.image = framework::TrayImage::DefaultWindowIcon;
  settings.menu = std::move(*menu);
  settings.show_menu_on_left_click = false;
  // The application handle lives as long as the process, and so does the tray.
  settings.on_menu_event = [&app, autostart_item](const framework::MenuEvent& event) {
    handle_tray_menu_event(app, event, autostart_item);
  };
  settings.on_icon_event = [&app](const framework::TrayIconEvent& event) { handle_tray_icon_event(app, event); };
  auto tray = app.create_tray(std::move(settings));
  if (!tray) return std::unexpected(tray.error());
  return {};
}

void handle_tray_menu_event(AppHandle& app, const framework::MenuEvent& event,
                            const std::shared_ptr<CheckItem>& autostart_item) {
  for (const EntryAction& action : kEntryActions) {
    if (action.id == event.id) {
      action.run(app, autostart_item);
      return;
    }
  }
}

void handle_tray_icon_event(AppHandle& app, const framework::TrayIconEvent& event) {
  using Event = framework::TrayIconEvent;
  if (event.kind == Event::Kind::Click && event.button == Event::Button::Left &&
      event.button_state == Event::ButtonState::Up) {
    show_main_window(app);
  }
}

void show_main_window(AppHandle& app) {
  if (const auto window = main_window(app)) bring_to_front(*window);
}

void on_second_instance(AppHandle& app, const std::vector<std::string>&, const std::string&) { show_main_window(app); }

}  // namespace corvela::shell

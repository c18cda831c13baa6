#include "framework/tray.h"

#include <set>
#include <utility>

namespace corvela::framework {

CheckItem::CheckItem(std::string id, std::string text, bool enabled, bool checked,
                     std::optional<std::string> accelerator)
    : id_(std::move(id)),
      text_(std::move(text)),
      enabled_(enabled),
      checked_(checked),
      accelerator_(std::move(accelerator)) {}

Status CheckItem::set_checked(bool checked) {
  if (show_) {
    if (Status shown = show_(checked); !shown) return shown;
  }
  checked_ = checked;
  return {};
}

void CheckItem::attach(std::function<Status(bool checked)> show) { show_ = std::move(show); }

namespace {

Status check_entry(const std::string& id, const std::optional<std::string>& accelerator) {
  if (id.empty()) return std::unexpected(std::string("a menu entry needs an id"));
  if (accelerator && accelerator->empty()) {
    return std::unexpected("the menu entry " + id + " has an empty accelerator");
  }
  return {};
}

}  // namespace

Result<MenuItem> menu_item(std::string id, std::string text, bool enabled, std::optional<std::string> accelerator) {
  if (Status ok = check_entry(id, accelerator); !ok) return std::unexpected(ok.error());
  return MenuItem{std::move(id), std::move(text), enabled, std::move(accelerator)};
}

Result<std::shared_ptr<CheckItem>> check_item(std::string id, std::string text, bool enabled, bool checked,
                                              std::optional<std::string> accelerator) {
  if (Status ok = check_entry(id, accelerator); !ok) return std::unexpected(ok.error());
  return std::make_shared<CheckItem>(std::move(id), std::move(text), enabled, checked, std::move(accelerator));
}

Result<Separator> predefined_separator() { return Separator{}; }

std::string entry_id(const MenuEntry& entry) {
  if (const auto* item = std::get_if<MenuItem>(&entry)) return item->id;
  if (const auto* check = std::get_if<std::shared_ptr<CheckItem>>(&entry)) return *check ? (*check)->id() : "";
  return {};
}

Result<Menu> menu(std::vector<MenuEntry> entries) {
  std::set<std::string, std::less<>> ids;
  for (const MenuEntry& entry : entries) {
    if (const auto* check = std::get_if<std::shared_ptr<CheckItem>>(&entry); check && !*check) {
      return std::unexpected(std::string("a menu entry is missing"));
    }
    if (std::holds_alternative<Separator>(entry)) continue;
    std::string id = entry_id(entry);
    if (!ids.insert(id).second) return std::unexpected("the menu has two entries with the id " + id);
  }
  return Menu{std::move(entries)};
}

}  // namespace corvela::framework

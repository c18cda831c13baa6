#pragma once
// The tray menu's check entry "autostart" as the start-with-session commands see it: held in managed state
// under this type (by the tray's setup), so a change made from a page can bring its check mark into line.

#include <functional>

#include "framework/window.h"

namespace corvela::shell {

struct AutostartCheckItem {
  // Sets the entry's check mark.
  std::function<framework::Status(bool checked)> set_checked;
};

}  // namespace corvela::shell

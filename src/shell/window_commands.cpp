#include "shell/window_commands.h"

#include "shell/app_quit_flag.h"
#include "shell/messages.h"

namespace corvela::shell {

std::expected<bool, std::string> hide_to_tray(framework::Window& window) {
  if (auto hidden = window.hide(); !hidden)
    return std::unexpected(std::string(messages::kHideToTrayFailed) + hidden.error());
  return true;
}

std::expected<bool, std::string> toggle_fullscreen(framework::Window& window) {
  const auto current = window.is_fullscreen();
  if (!current) return std::unexpected(std::string(messages::kFullscreenReadFailed) + current.error());
  const bool wanted = !*current;
  if (auto set = window.set_fullscreen(wanted); !set)
    return std::unexpected(std::string(messages::kFullscreenSetFailed) + set.error());
  return wanted;
}

void exit_ruzudev_app(framework::AppHandle& app) {
  // Start-up registers the flag before anything can call this; the check only keeps a misbuilt
  // application from crashing here.
  if (const auto flag = app.state().get<AppQuitFlag>()) flag->value.exchange(true, std::memory_order_seq_cst);
  app.request_exit(0);
}

}  // namespace corvela::shell

#include "shell/close_to_tray.h"

#include "shell/app_quit_flag.h"

namespace corvela::shell {

void handle_window_event(framework::Window& window, framework::WindowEvent& event, framework::AppHandle& app) {
  if (event.kind != framework::WindowEvent::Kind::CloseRequested) return;
  const auto flag = app.state().get<AppQuitFlag>();
  if (flag && flag->value.load(std::memory_order_seq_cst)) return;
  if (event.cancel_close) event.cancel_close();
  (void)window.hide();
}

}  // namespace corvela::shell

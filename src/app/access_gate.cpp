#include "app/access_gate.h"

#include "bridge/commands.h"

namespace corvela::app {

framework::AccessGate make_access_gate(std::shared_ptr<const manifest::AccessTable> table) {
  // Without a table nothing is granted: only the local page reaches the host's commands.
  if (!table) table = std::make_shared<const manifest::AccessTable>();
  return [table = std::move(table)](const framework::Invocation& invocation) -> std::optional<std::string> {
    const std::string window_label = invocation.window ? invocation.window->label() : std::string();
    return manifest::check_command_access(*table, invocation.command, manifest::caller_origin(invocation.sender_url),
                                          window_label, invocation.webview_label,
                                          bridge::is_host_command(invocation.command));
  };
}

}  // namespace corvela::app

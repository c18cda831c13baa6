#pragma once
// The real handlers of the twelve commands, as the command table wires them: each calls its command and
// turns the typed outcome into JSON text or its message.

#include "bridge/commands.h"

namespace corvela::bridge::handlers {

HandlerResult print_escpos_silent(Argument argument, const Supplied& supplied);
HandlerResult open_cash_drawer(Argument argument, const Supplied& supplied);
HandlerResult read_scale_weight(Argument argument, const Supplied& supplied);
HandlerResult list_serial_ports(Argument argument, const Supplied& supplied);
HandlerResult list_system_printers(Argument argument, const Supplied& supplied);
HandlerResult get_autostart_enabled(Argument argument, const Supplied& supplied);
HandlerResult set_autostart_enabled(Argument argument, const Supplied& supplied);
HandlerResult toggle_fullscreen(Argument argument, const Supplied& supplied);
HandlerResult hide_to_tray(Argument argument, const Supplied& supplied);
HandlerResult exit_ruzudev_app(Argument argument, const Supplied& supplied);
HandlerResult get_ruzudev_hardware_info(Argument argument, const Supplied& supplied);
// Blocks for the reachability probe: the table runs it on the task runtime's blocking pool.
HandlerResult check_server_health(Argument argument, const Supplied& supplied);

}  // namespace corvela::bridge::handlers

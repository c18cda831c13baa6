#pragma once
// The host command check_server_health: the address rules, then the reachability probe. It blocks for the
// probe; the bridge runs it on the task runtime's blocking pool, so the window's thread never waits for the
// network, and settles the page's promise with what it returns.

#include <expected>
#include <string>
#include <string_view>

#include "server/probe.h"

namespace corvela::server {

// The rules' message for a refused address (nothing is probed then); else the probe's result, ok or not.
std::expected<HealthResult, std::string> check_server_health(std::string_view url, const ProbeNet& net = system_net());

// "Error verificando conectividad con el servidor: {}": the answer when a check ends abnormally.
std::string check_failed(std::string_view description);

}  // namespace corvela::server

/*
 * Applies the address rules first and probes only a server they accept, so an error means a
 * refused address, while a failed connection is a normal result.
 */
#include "server/health_check.h"

#include <utility>

#include "server/messages.h"
#include "server/server_url.h"

namespace corvela::server {

std::expected<HealthResult, std::string> check_server_health(std::string_view url, const ProbeNet& net) {
  auto server = validate_server_url(url);
  if (!server) return std::unexpected(std::move(server.error()));
  return probe_server(server->host, server->port, net);
}

std::string check_failed(std::string_view description) {
  return std::string(messages::kCheckFailed) + std::string(description);
}

}  // namespace corvela::server

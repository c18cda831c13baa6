#include "server/health_check.h"

#include <exception>
#include <expected>
#include <utility>

#include "server/server_url.h"

namespace corvela::server {
namespace {

constexpr std::string_view kCheckFailed = "Error verificando conectividad con el servidor: ";

std::string check_failed(std::string_view description) { return std::string(kCheckFailed) + std::string(description); }

}  // namespace

void check_server_health(std::string url, framework::TaskRuntime& runtime, framework::Reply reply,
                         const ProbeNet& net) {
  try {
    auto server = validate_server_url(url);
    if (!server) {
      reply.reject(std::move(server.error()));
      return;
    }
    runtime.spawn_blocking<HealthResult>(
        [server = std::move(*server), net] { return probe_server(server.host, server.port, net); },
        [reply](std::expected<HealthResult, std::string> outcome) {
          if (outcome) {
            reply.resolve_json(encode_health_result(*outcome));
          } else {
            reply.reject(check_failed(outcome.error()));
          }
        });
  } catch (const std::exception& e) {
    // Out of memory before the job started: the page still gets an answer.
    reply.reject(check_failed(e.what()));
  }
}

}  // namespace corvela::server

#include "server/probe.h"

#include <nlohmann/json.hpp>

#include "server/messages.h"

namespace corvela::server {
namespace {

// Whole milliseconds, rounded down.
std::uint64_t whole_milliseconds(std::chrono::nanoseconds elapsed) {
  if (elapsed.count() <= 0) return 0;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

}  // namespace

const ProbeNet& system_net() {
  static const ProbeNet net{
      [](std::string_view host_and_port) { return platform::resolve_socket_addresses(host_and_port); },
      [](const platform::SocketAddress& address, std::chrono::nanoseconds timeout) {
        return platform::connect_tcp(address, timeout);
      },
      [] { return ProbeNet::Clock::now(); },
  };
  return net;
}

HealthResult probe_server(const std::string& host, std::uint16_t port, const ProbeNet& net) {
  // Started before the lookup, so the latency counts name resolution too.
  const ProbeNet::Clock::time_point start = net.now();
  const auto elapsed = [&] { return std::chrono::nanoseconds(net.now() - start); };
  const auto failed = [&](std::string error) {
    return HealthResult{false, host, port, whole_milliseconds(elapsed()), std::move(error)};
  };

  const std::string target = host + ":" + std::to_string(port);
  // The lookup itself is not bounded by the budget: it takes as long as the system resolver takes.
  auto addresses = net.resolve(target);
  if (!addresses) return failed(std::string(messages::kCannotResolve) + target + ": " + addresses.error());
  if (addresses->empty()) return failed(std::string(messages::kNoAddresses) + target);

  std::string last_error;
  for (const platform::SocketAddress& address : *addresses) {
    const std::chrono::nanoseconds spent = elapsed();
    if (spent >= kProbeBudget) break;
    auto connection = net.connect(address, kProbeBudget - spent);
    if (connection) {
      const std::uint64_t latency = whole_milliseconds(elapsed());
      connection->close();
      return HealthResult{true, host, port, latency, std::nullopt};
    }
    last_error = std::move(connection.error());
  }
  return failed(last_error.empty() ? std::string(messages::kBudgetSpent) : std::move(last_error));
}

std::string encode_health_result(const HealthResult& result) {
  nlohmann::ordered_json json;
  json["ok"] = result.ok;
  json["host"] = result.host;
  json["port"] = result.port;
  json["latencyMs"] = result.latency_ms;
  json["error"] = result.error ? nlohmann::ordered_json(*result.error) : nlohmann::ordered_json(nullptr);
  // A system message in a legacy encoding must not stop the answer; bad bytes become U+FFFD.
  return json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace corvela::server

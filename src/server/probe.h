#pragma once
// The reachability probe: resolve the server's host and open a TCP connection to one of its addresses
// within one budget shared by all of them. Nothing is sent over the connection; it is closed at once.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket.h"

namespace corvela::server {

// All addresses of a server share this one budget, so a silent first address can use it up.
inline constexpr std::chrono::nanoseconds kProbeBudget = std::chrono::seconds(3);

// The check's outcome as the page receives it. A failed probe is a result with ok false, not a failure.
struct HealthResult {
  bool ok = false;
  std::string host;  // the probe's host text, IPv6 in brackets
  std::uint16_t port = 0;
  std::uint64_t latency_ms = 0;      // from before name resolution to the connection (or to giving up)
  std::optional<std::string> error;  // nullopt when ok

  bool operator==(const HealthResult&) const = default;
};

// What the probe needs from the outside world. The program uses the system's (system_net); tests put
// doubles in to drive lookups, refusals, silences and the clock.
struct ProbeNet {
  using Clock = std::chrono::steady_clock;
  std::function<std::expected<std::vector<platform::SocketAddress>, std::string>(std::string_view host_and_port)>
      resolve;
  std::function<std::expected<platform::TcpConnection, std::string>(const platform::SocketAddress&,
                                                                    std::chrono::nanoseconds timeout)>
      connect;
  std::function<Clock::time_point()> now;  // monotonic
};

// The socket layer of the platform and the steady clock.
const ProbeNet& system_net();

// Blocks for the lookup plus at most the budget. Never fails as such: every failure is a result.
HealthResult probe_server(const std::string& host, std::uint16_t port, const ProbeNet& net = system_net());

// Compact JSON with the keys ok, host, port, latencyMs, error, in that order.
std::string encode_health_result(const HealthResult& result);

}  // namespace corvela::server

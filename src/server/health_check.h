#pragma once
// The host command check_server_health: the address rules, then the reachability probe on the task
// runtime's blocking pool, so the window's thread never waits for the network.

#include <string>

#include "framework/reply.h"
#include "framework/task_runtime.h"
#include "server/probe.h"

namespace corvela::server {

// Settles `reply` exactly once: rejected with the rules' message for a refused address, resolved with the
// encoded HealthResult (ok or not) once the probe ends, or rejected with "Error verificando conectividad con
// el servidor: {}" when the probe's job ends abnormally. Returns at once; the probe runs on `runtime`.
void check_server_health(std::string url, framework::TaskRuntime& runtime, framework::Reply reply,
                         const ProbeNet& net = system_net());

}  // namespace corvela::server

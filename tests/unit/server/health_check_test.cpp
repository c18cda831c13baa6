/*
 * Checks the path from a typed server address to the JSON text that answers it. An address that
 * breaks the rules comes back as an error before any lookup, while a server that cannot be reached
 * comes back as a result with ok false. Most cases swap the network for a double built by
 * `accepting_net`, whose resolver or connector a test can replace; one case goes through real
 * loopback sockets. Since latency depends on the clock, it is blanked before texts are compared.
 */
#include "server/health_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/loopback.h"

namespace corvela::server {
namespace {

// A network double that finds one address and connects to it at once.
ProbeNet accepting_net() {
  // The address is blank and the connection empty, so no socket is touched; only the clock is
  // real.
  return ProbeNet{[](std::string_view) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
                    return std::vector<platform::SocketAddress>(1);
                  },
                  [](const platform::SocketAddress&, std::chrono::nanoseconds)
                      -> std::expected<platform::TcpConnection, std::string> { return platform::TcpConnection{}; },
                  [] { return ProbeNet::Clock::now(); }};
}

TEST(CheckServerHealth, RefusedAddressIsRejectedWithTheRulesMessageAndNotProbed) {
  const std::vector<std::pair<std::string, std::string>> table{
      {"  ", "La URL del servidor no puede estar vacía."},
      {"http://pos.example.com",
       "Por seguridad, HTTP sin cifrar solo está permitido para localhost o red LAN "
       "privada (no 'pos.example.com'). Usa HTTPS."},
      {"ftp://pos.example.com", "Protocolo no permitido ('ftp://'). Solo se permite https:// o http:// en LAN local."},
  };
  int lookups = 0;
  ProbeNet counting = accepting_net();
  // The counting resolver still succeeds, so a lookup made by mistake would show up in the counter
  // and not as some other error.
  counting.resolve = [&](std::string_view target) {
    ++lookups;
    return accepting_net().resolve(target);
  };
  for (const auto& [url, message] : table) {
    const auto checked = check_server_health(url, counting);
    ASSERT_FALSE(checked.has_value()) << url;
    EXPECT_EQ(checked.error(), message);
  }
  EXPECT_EQ(lookups, 0);
}

// The measured latency as 0, so the rest of the text compares exactly.
std::string latency_zeroed(std::string text) {
  // Turns `"latencyMs":12,"error"` into `"latencyMs":0,"error"`. Text without the key, or without
  // digits after it, is returned unchanged, so the comparison that follows fails and shows it.
  const std::string key = "\"latencyMs\":";
  const std::size_t start = text.find(key);
  if (start == std::string::npos) return text;
  const std::size_t digits = start + key.size();
  std::size_t end = digits;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == digits) return text;
  return text.replace(digits, end - digits, "0");
}

TEST(CheckServerHealth, AnswersWithTheResultOkOrNot) {
  {
    // The port comes from the URL and the path is dropped from the answer.
    const auto checked = check_server_health("https://pos.example.com:8443/panel", accepting_net());
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(latency_zeroed(encode_health_result(*checked)),
              R"({"ok":true,"host":"pos.example.com","port":8443,"latencyMs":0,"error":null})");
  }
  {
    // A server that cannot be reached is still an answer, not a rejection.
    ProbeNet unknown = accepting_net();
    unknown.resolve = [](std::string_view) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
      return std::unexpected(std::string("Name or service not known"));
    };
    // The URL names no port, so 443 is expected both in the result and in the error text.
    const auto checked = check_server_health("https://caja.lan", unknown);
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(latency_zeroed(encode_health_result(*checked)),
              R"({"ok":false,"host":"caja.lan","port":443,"latencyMs":0,)"
              R"("error":"No se pudo resolver caja.lan:443: Name or service not known"})");
  }
}

TEST(CheckServerHealth, ReachesARealLoopbackServer) {
  testing_support::LoopbackSocket listener;
  // No accept is needed: the system completes the connection from the listen queue. Plain HTTP
  // passes here because the host is localhost.
  listener.listen();
  const auto checked = check_server_health("http://localhost:" + std::to_string(listener.port()) + "/");
  ASSERT_TRUE(checked.has_value());
  EXPECT_TRUE(checked->ok);
  EXPECT_EQ(checked->host, "localhost");
  EXPECT_EQ(checked->port, listener.port());
}

TEST(CheckServerHealth, AFailedCheckIsNamedAsSuch) {
  EXPECT_EQ(check_failed("task 3 panicked"), "Error verificando conectividad con el servidor: task 3 panicked");
}

}  // namespace
}  // namespace corvela::server

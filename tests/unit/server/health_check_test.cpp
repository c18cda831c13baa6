#include "server/health_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <latch>
#include <stdexcept>
#include <string>

#include "support/loopback.h"

namespace corvela::server {
namespace {

using namespace std::chrono_literals;
using framework::Outcome;
using testing::HasSubstr;
using testing::MatchesRegex;

// A reply whose outcome the test can wait for, with a count of how often the sink was reached.
struct PageSide {
  std::promise<Outcome> promise;
  std::future<Outcome> future = promise.get_future();
  std::atomic<int> settled{0};
  framework::Reply reply{[this](Outcome o) {
    ++settled;
    promise.set_value(std::move(o));
  }};

  Outcome wait() {
    if (future.wait_for(10s) != std::future_status::ready) return Outcome{false, "<never settled>"};
    return future.get();
  }
};

// A network double that finds one address and connects to it at once.
ProbeNet accepting_net() {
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
  framework::TaskRuntime runtime(1, 1);
  std::atomic<int> lookups{0};
  ProbeNet counting = accepting_net();
  counting.resolve = [&](std::string_view target) {
    ++lookups;
    return accepting_net().resolve(target);
  };
  for (const auto& [url, message] : table) {
    PageSide page;
    check_server_health(url, runtime, page.reply, counting);
    const Outcome outcome = page.wait();
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.body, message);
  }
  EXPECT_EQ(lookups, 0);
}

TEST(CheckServerHealth, ResolvesWithTheEncodedResultOkOrNot) {
  framework::TaskRuntime runtime(1, 1);
  {
    PageSide page;
    check_server_health("https://pos.example.com:8443/panel", runtime, page.reply, accepting_net());
    const Outcome outcome = page.wait();
    EXPECT_TRUE(outcome.ok);
    EXPECT_THAT(
        outcome.body,
        MatchesRegex(R"(\{"ok":true,"host":"pos\.example\.com","port":8443,"latencyMs":[0-9]+,"error":null\})"));
  }
  {
    // A server that cannot be reached is still an answer, not a rejection.
    ProbeNet unknown = accepting_net();
    unknown.resolve = [](std::string_view) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
      return std::unexpected(std::string("Name or service not known"));
    };
    PageSide page;
    check_server_health("https://caja.lan", runtime, page.reply, unknown);
    const Outcome outcome = page.wait();
    EXPECT_TRUE(outcome.ok);
    EXPECT_THAT(outcome.body,
                MatchesRegex(R"(\{"ok":false,"host":"caja\.lan","port":443,"latencyMs":[0-9]+,)"
                             R"("error":"No se pudo resolver caja\.lan:443: Name or service not known"\})"));
  }
}

TEST(CheckServerHealth, ReachesARealLoopbackServer) {
  testing_support::LoopbackSocket listener;
  listener.listen();
  framework::TaskRuntime runtime;
  PageSide page;
  check_server_health("http://localhost:" + std::to_string(listener.port()) + "/", runtime, page.reply);
  const Outcome outcome = page.wait();
  EXPECT_TRUE(outcome.ok);
  EXPECT_THAT(outcome.body, MatchesRegex(R"(\{"ok":true,"host":"localhost","port":)" + std::to_string(listener.port()) +
                                         R"(,"latencyMs":[0-9]+,"error":null\})"));
}

TEST(CheckServerHealth, FailedJobIsRejectedWithTheRuntimesDescription) {
  framework::TaskRuntime runtime(1, 1);
  {
    ProbeNet throwing = accepting_net();
    throwing.resolve = [](std::string_view) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
      throw std::runtime_error("resolver blew up");
    };
    PageSide page;
    check_server_health("https://pos.example.com", runtime, page.reply, throwing);
    const Outcome outcome = page.wait();
    EXPECT_FALSE(outcome.ok);
    EXPECT_THAT(outcome.body, MatchesRegex("Error verificando conectividad con el servidor: task [0-9]+ panicked "
                                           "with message resolver blew up"));
  }
  {
    ProbeNet throwing = accepting_net();
    throwing.connect = [](const platform::SocketAddress&,
                          std::chrono::nanoseconds) -> std::expected<platform::TcpConnection, std::string> {
      throw 42;
    };
    PageSide page;
    check_server_health("https://pos.example.com", runtime, page.reply, throwing);
    const Outcome outcome = page.wait();
    EXPECT_FALSE(outcome.ok);
    EXPECT_THAT(outcome.body, MatchesRegex("Error verificando conectividad con el servidor: task [0-9]+ panicked"));
  }
}

// Checks share nothing: two at once both run on the blocking pool (each waits until the other has started)
// and each settles with its own result.
TEST(CheckServerHealth, TwoChecksRunSideBySide) {
  framework::TaskRuntime runtime(1, 2);
  std::latch both_connecting(2);
  ProbeNet net = accepting_net();
  net.connect = [&](const platform::SocketAddress&,
                    std::chrono::nanoseconds) -> std::expected<platform::TcpConnection, std::string> {
    both_connecting.count_down();
    both_connecting.wait();
    return platform::TcpConnection{};
  };
  PageSide first, second;
  check_server_health("https://a.example", runtime, first.reply, net);
  check_server_health("https://b.example:444", runtime, second.reply, net);
  EXPECT_THAT(first.wait().body, HasSubstr(R"("host":"a.example","port":443)"));
  EXPECT_THAT(second.wait().body, HasSubstr(R"("host":"b.example","port":444)"));
  EXPECT_EQ(first.settled + second.settled, 2);
}

}  // namespace
}  // namespace corvela::server

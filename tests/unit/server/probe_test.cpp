/*
 * Checks that a probe spends a single three-second budget on the lookup and the connection
 * attempts together, and that its result is reported and encoded exactly. The table cases run on a
 * fake network whose clock moves only when a lookup or a connect is charged to it, so time-outs
 * can be compared to the nanosecond without waiting. The loopback cases repeat the main outcomes
 * with real sockets, where latency can only be bounded. The last part compares the JSON text.
 */
#include "server/probe.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "support/error_texts.h"
#include "support/loopback.h"

namespace corvela::server {
namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using testing_support::LoopbackSocket;

// ---- Doubles: a resolver and a connector on a clock of their own, so the budget is exact and instant ----

struct Attempt {
  enum Kind { Accept, Refuse, Silent } kind;
  // Time the attempt adds to the fake clock when it accepts or refuses.
  nanoseconds cost{};  // for Silent: the whole time-out it is given
  std::string error;   // for Refuse
};

Attempt accepts(nanoseconds cost) { return {Attempt::Accept, cost, ""}; }
Attempt refuses(nanoseconds cost, std::string error = "Connection refused (os error 111)") {
  return {Attempt::Refuse, cost, std::move(error)};
}
// No cost is set because the fake connector charges the time-out it was handed instead.
Attempt silent() { return {Attempt::Silent, {}, ""}; }

struct Scenario {
  std::string name;
  nanoseconds resolve_cost;
  // Position matters: attempt i belongs to the i-th address the fake resolver returns. An empty
  // vector is a lookup that succeeds with no addresses, which differs from a lookup error.
  std::expected<std::vector<Attempt>, std::string> lookup;  // one attempt per address, or the lookup's error
  HealthResult expected;
  // Its length also fixes how many connects may happen, so an empty list means that none is
  // attempted.
  std::vector<nanoseconds> timeouts;  // what each connect was given, in order
};

// Plays one scenario and records what the probe asked of it. The functions from `net()` capture
// `this`, and the scenario is held by reference, so both this object and the scenario must outlive
// the ProbeNet.
class FakeNet {
 public:
  explicit FakeNet(const Scenario& s) : scenario_(s) {}

  ProbeNet net() {
    return ProbeNet{
        [this](std::string_view target) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
          targets.emplace_back(target);
          // Charged before the outcome is looked at, so a failed lookup costs time too:
          // `name_does_not_resolve` expects a latency of 40.
          now_ += scenario_.resolve_cost;
          if (!scenario_.lookup) return std::unexpected(scenario_.lookup.error());
          std::vector<platform::SocketAddress> addresses(scenario_.lookup->size());
          for (std::size_t i = 0; i < addresses.size(); ++i) {
            // The address carries its own index, which the connector reads back to find its
            // attempt. One byte holds it, so a scenario may have up to 256 addresses.
            addresses[i].raw[0] = static_cast<std::byte>(i);
            addresses[i].size = 1;
          }
          return addresses;
        },
        [this](const platform::SocketAddress& address,
               nanoseconds timeout) -> std::expected<platform::TcpConnection, std::string> {
          // Recorded before the outcome is chosen, so failed attempts are listed as well.
          timeouts.push_back(timeout);
          const Attempt& attempt = scenario_.lookup->at(static_cast<std::size_t>(address.raw[0]));
          switch (attempt.kind) {
            case Attempt::Accept:
              now_ += attempt.cost;
              return platform::TcpConnection{};
            case Attempt::Refuse:
              now_ += attempt.cost;
              return std::unexpected(attempt.error);
            case Attempt::Silent:
              // Silence lasts exactly as long as the caller allows. If the probe passed more than
              // the remaining budget, the latency would show it.
              now_ += timeout;
              return std::unexpected(std::string("connection timed out"));
          }
          return std::unexpected(std::string("unreachable"));
        },
        [this] { return now_; },
    };
  }

  std::vector<std::string> targets;
  std::vector<nanoseconds> timeouts;

 private:
  const Scenario& scenario_;
  // A start far from zero: only differences between clock readings can give the expected
  // latencies.
  ProbeNet::Clock::time_point now_ = ProbeNet::Clock::time_point(12345h);
};

HealthResult reached(std::uint64_t latency) { return {true, "pos.lan", 3000, latency, std::nullopt}; }
HealthResult failed(std::uint64_t latency, std::string error) {
  return {false, "pos.lan", 3000, latency, std::move(error)};
}
// Gives a braced list its vector type, so it can initialise the `lookup` member as a value.
std::vector<Attempt> addresses(std::vector<Attempt> attempts) { return attempts; }

const std::vector<Scenario>& scenarios() {
  // Worked case `first_refuses_second_accepts`: the lookup takes 1.234567 ms, so the first connect
  // gets 3 s less that. The refusal adds 5 ms, so the second gets 3 s less 6.234567 ms. Accepting
  // adds 7 ms, and the total of 13.234567 ms is reported as 13. In
  // `refusal_then_silence_share_the_budget` the refusal takes 2 s, the silent address gets the
  // last 1 s, and the third is not tried.
  static const std::vector<Scenario> table{
      // A refusal leaves the rest of the budget to the next address, and the latency counts both attempts.
      {"first_refuses_second_accepts",
       1234567ns,
       addresses({refuses(5ms), accepts(7ms)}),
       reached(13),
       {3s - 1234567ns, 3s - 6234567ns}},
      // One budget for all addresses: a silent first address uses it up and the second is never tried.
      {"first_silent_second_not_tried",
       2ms,
       addresses({silent(), accepts(1ms)}),
       failed(3000, "connection timed out"),
       {2998ms}},
      {"refusal_then_silence_share_the_budget",
       0ns,
       addresses({refuses(2s), silent(), accepts(0ns)}),
       failed(3000, "connection timed out"),
       {3s, 1s}},
      {"budget_spent_by_a_refusal",
       0ns,
       addresses({refuses(3s), accepts(0ns)}),
       failed(3000, "Connection refused (os error 111)"),
       {3s}},
      {"every_address_fails_last_error_wins",
       0ns,
       addresses({refuses(1ms), refuses(1ms, "Network is unreachable (os error 101)")}),
       failed(2, "Network is unreachable (os error 101)"),
       {3s, 2999ms}},
      {"name_does_not_resolve",
       40ms,
       std::unexpected(std::string("Name or service not known")),
       failed(40, "No se pudo resolver pos.lan:3000: Name or service not known"),
       {}},
      {"no_addresses", 1ms, addresses({}), failed(1, "Sin direcciones IP disponibles para pos.lan:3000"), {}},
      // The lookup is not cut short, but when it spends the budget no connection is attempted.
      {"resolution_takes_the_whole_budget",
       3s,
       addresses({accepts(0ns)}),
       failed(3000, "Tiempo de espera agotado al conectar con el servidor."),
       {}},
      {"resolution_takes_longer_than_the_budget",
       4500ms,
       addresses({accepts(0ns)}),
       failed(4500, "Tiempo de espera agotado al conectar con el servidor."),
       {}},
      // Exact to the nanosecond, so a time-out is never zero.
      {"one_nanosecond_left",
       3s - 1ns,
       addresses({silent(), accepts(0ns)}),
       failed(3000, "connection timed out"),
       {1ns}},
      {"latency_rounds_down", 1999999ns, addresses({accepts(0ns)}), reached(1), {3s - 1999999ns}},
  };
  return table;
}

class ProbeWithDoubles : public testing::TestWithParam<Scenario> {};

TEST_P(ProbeWithDoubles, KeepsToOneBudget) {
  const Scenario& s = GetParam();
  FakeNet fake(s);
  const ProbeNet net = fake.net();
  EXPECT_EQ(probe_server("pos.lan", 3000, net), s.expected);
  // Exactly one lookup is allowed, however many addresses follow from it.
  EXPECT_THAT(fake.targets, testing::ElementsAre("pos.lan:3000"));
  EXPECT_EQ(fake.timeouts, s.timeouts);
}

// Scenario names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Probe, ProbeWithDoubles, testing::ValuesIn(scenarios()),
                         [](const testing::TestParamInfo<Scenario>& info) { return info.param.name; });

TEST(ProbeTarget, IsHostColonPortWithTheBracketsKept) {
  std::vector<std::string> targets;
  // The connector is null because the resolver returns no addresses, which leaves nothing to
  // connect to.
  const ProbeNet net{[&](std::string_view target) -> std::expected<std::vector<platform::SocketAddress>, std::string> {
                       targets.emplace_back(target);
                       return std::vector<platform::SocketAddress>{};
                     },
                     nullptr, [] { return ProbeNet::Clock::now(); }};
  EXPECT_EQ(probe_server("[::1]", 3000, net).host, "[::1]");
  EXPECT_EQ(probe_server("192.168.1.50", 8080, net).error, "Sin direcciones IP disponibles para 192.168.1.50:8080");
  EXPECT_THAT(targets, testing::ElementsAre("[::1]:3000", "192.168.1.50:8080"));
}

// ---- Real sockets on loopback ----

class ProbeOnLoopback : public testing::TestWithParam<std::string> {};

TEST_P(ProbeOnLoopback, ListenerThatAcceptsIsReachable) {
  LoopbackSocket listener;
  listener.listen();
  const HealthResult result = probe_server(GetParam(), listener.port());
  // The real latency cannot be foretold, so it is copied from the result and bounded on the next
  // line. The extra parentheses keep the macro from splitting the braces at their commas.
  EXPECT_EQ(result, (HealthResult{true, GetParam(), listener.port(), result.latency_ms, std::nullopt}));
  EXPECT_LT(result.latency_ms, 3000u);
  // The connection was opened and closed at once with nothing sent over it.
  EXPECT_EQ(listener.accept_and_read_all(), "");
}

INSTANTIATE_TEST_SUITE_P(Hosts, ProbeOnLoopback, testing::Values("127.0.0.1", "localhost"));

TEST(ProbeOnLoopbackIpv6, KeepsTheBracketsInTheResult) {
  std::optional<LoopbackSocket> listener;
  try {
    // Only creating the socket may skip the test. Once it exists, a failure to listen or connect
    // is a real one.
    listener.emplace(true);
  } catch (const std::exception&) {
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  listener->listen();
  const HealthResult result = probe_server("[::1]", listener->port());
  EXPECT_TRUE(result.ok) << result.error.value_or("");
  EXPECT_EQ(result.host, "[::1]");
}

TEST(ProbeOnLoopbackLatency, CountsTheLookup) {
  LoopbackSocket listener;
  listener.listen();
  ProbeNet slow_lookup = system_net();
  slow_lookup.resolve = [](std::string_view target) {
    // `sleep_for` waits at least the time given, so 25 is a firm lower bound for a latency that
    // includes the lookup.
    std::this_thread::sleep_for(25ms);
    return platform::resolve_socket_addresses(target);
  };
  const HealthResult result = probe_server("127.0.0.1", listener.port(), slow_lookup);
  EXPECT_TRUE(result.ok);
  EXPECT_GE(result.latency_ms, 25u);
}

TEST(ProbeOnLoopbackRefusal, ClosedPortGivesTheSystemsText) {
  // Staying bound keeps the port from being handed to another program while the probe runs.
  const LoopbackSocket nothing_listens;  // bound, never listening: the connection is refused
  const HealthResult result = probe_server("127.0.0.1", nothing_listens.port());
  EXPECT_EQ(result, (HealthResult{false, "127.0.0.1", nothing_listens.port(), result.latency_ms,
                                  test::connection_refused_text()}));
}

// The real connector and the real clock: an address whose queue is full never answers, uses the whole
// budget, and the accepting address behind it is not tried. Takes the budget's 3 seconds.
TEST(ProbeOnLoopbackSilence, SilentFirstAddressUsesTheWholeBudget) {
  LoopbackSocket silent;
  silent.listen(0);
  silent.fill_queue(3);
  LoopbackSocket accepting;
  accepting.listen();

  // The order is the point of the test: the silent address must come first, with an address that
  // would accept waiting behind it.
  std::vector<platform::SocketAddress> both;
  for (const LoopbackSocket* s : {&silent, &accepting})
    both.push_back(platform::resolve_socket_addresses(s->host_and_port())->at(0));
  int connects = 0;
  ProbeNet net = system_net();
  // The given name is ignored, so "pos.lan" is never looked up for real.
  net.resolve = [&](std::string_view) { return both; };
  net.connect = [&](const platform::SocketAddress& a, nanoseconds timeout) {
    ++connects;
    return platform::connect_tcp(a, timeout);
  };
  const HealthResult result = probe_server("pos.lan", 3000, net);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, "connection timed out");
  // The lower bound shows that the budget was used up; the upper one leaves a second for a slow
  // machine while ruling out a second full wait.
  EXPECT_GE(result.latency_ms, 3000u);
  EXPECT_LT(result.latency_ms, 4000u);
  EXPECT_EQ(connects, 1);
}

// ---- The page's JSON form ----

TEST(EncodeHealthResult, CompactWithTheKeysInOrder) {
  // The rows cover the edges of the encoding: the largest 64-bit latency, which a detour through a
  // double would round, a quote, backslash and line break that need escapes, and UTF-8 letters
  // that stay as they are.
  const std::vector<std::pair<HealthResult, std::string>> table{
      {{true, "localhost", 3000, 2, std::nullopt},
       R"({"ok":true,"host":"localhost","port":3000,"latencyMs":2,"error":null})"},
      {{false, "[::1]", 65535, std::numeric_limits<std::uint64_t>::max(), "connection timed out"},
       R"({"ok":false,"host":"[::1]","port":65535,"latencyMs":18446744073709551615,"error":"connection timed out"})"},
      {{false, "pos.lan", 0, 0, "No se pudo resolver pos.lan:0: \"x\"\\\n"},
       R"({"ok":false,"host":"pos.lan","port":0,"latencyMs":0,"error":"No se pudo resolver pos.lan:0: \"x\"\\\n"})"},
      {{false, "h", 1, 1, "Conexión rehusada"},
       R"({"ok":false,"host":"h","port":1,"latencyMs":1,"error":"Conexión rehusada"})"},
      // A system message in another encoding is not valid UTF-8; it is answered with U+FFFD, not dropped.
      {{false, "h", 1, 1, "Connexion refus\xe9"},
       R"({"ok":false,"host":"h","port":1,"latencyMs":1,"error":"Connexion refus�"})"},
  };
  for (const auto& [result, json] : table) EXPECT_EQ(encode_health_result(result), json);
}

}  // namespace
}  // namespace corvela::server

// The socket layer itself: the address rules, and connecting on loopback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "platform/socket.h"
#include "support/error_texts.h"
#include "support/loopback.h"
#include "support/tcp_fake_printer.h"

namespace corvela::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::Contains;
using ::testing::ElementsAre;

std::vector<std::string> formatted(const std::vector<SocketAddress>& addresses) {
  std::vector<std::string> out;
  for (const auto& a : addresses) out.push_back(format_socket_address(a));
  return out;
}

struct Resolution {
  std::string text;
  std::optional<std::string> first;  // the first address; nullopt when an error is expected
  std::string error;
};

// None of these needs a name server: numeric forms, or the resolver's own numeric parsing.
TEST(SocketResolve, AppliesTheAddressRules) {
  const std::vector<Resolution> cases{
      {"127.0.0.1:9100", "127.0.0.1:9100", ""},
      {"192.168.1.200:0", "192.168.1.200:0", ""},
      {"10.0.0.1:65535", "10.0.0.1:65535", ""},
      {"[::1]:3000", "[::1]:3000", ""},
      {"[::ffff:127.0.0.1]:80", "[::ffff:127.0.0.1]:80", ""},
      {"[fe80::1%2]:80", "[fe80::1%2]:80", ""},
      // not a numeric form: split at the last colon, the host goes to the resolver
      {"fe80::1:9100", "[fe80::1]:9100", ""},
      {"::1:631", "[::1]:631", ""},
      {"127.1:80", "127.0.0.1:80", ""},
      // the port part must be a number from 0 to 65535
      {"10.0.0.1:65536", std::nullopt, "invalid port value"},
      {"impresora:70000", std::nullopt, "invalid port value"},
      {"impresora:", std::nullopt, "invalid port value"},
      {"impresora:-1", std::nullopt, "invalid port value"},
      {"impresora:+80", std::nullopt, "invalid port value"},
      {"impresora: 80", std::nullopt, "invalid port value"},
      {"[::1]", std::nullopt, "invalid port value"},
      {"impresora", std::nullopt, "invalid socket address"},
      {"", std::nullopt, "invalid socket address"},
      {std::string("caja\0uno:80", 11), std::nullopt, "data provided contains a nul byte"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto resolved = resolve_socket_addresses(c.text);
    if (c.first) {
      ASSERT_TRUE(resolved.has_value()) << resolved.error();
      ASSERT_FALSE(resolved->empty());
      EXPECT_EQ(format_socket_address(resolved->front()), *c.first);
    } else {
      ASSERT_FALSE(resolved.has_value()) << format_socket_address(resolved->front());
      EXPECT_EQ(resolved.error(), c.error);
    }
  }
}

TEST(SocketResolve, LooksUpHostNamesWithTheSystemResolver) {
  // localhost comes from the hosts file, never from a name server.
  const auto resolved = resolve_socket_addresses("localhost:631");
  ASSERT_TRUE(resolved.has_value()) << resolved.error();
  EXPECT_THAT(formatted(*resolved), Contains("127.0.0.1:631"));
}

TEST(SocketConnect, OpensAConnectionToAListeningPort) {
  test::FakeNetworkPrinter printer;
  ASSERT_TRUE(printer.listening());
  const auto address = resolve_socket_addresses("127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(address.has_value());
  auto connection = connect_tcp(address->front(), 2s);
  ASSERT_TRUE(connection.has_value()) << connection.error();
  ASSERT_TRUE(connection->set_send_timeout(1s).has_value());
  const std::uint8_t bytes[] = {0x1B, 0x40};
  const auto sent = connection->send_some(bytes);
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_EQ(*sent, 2u);
  connection->close();
  EXPECT_FALSE(connection->is_open());
  connection->close();
  EXPECT_THAT(printer.wait_for_jobs(1), ElementsAre(std::vector<std::uint8_t>{0x1B, 0x40}));
}

TEST(SocketConnect, ReportsARefusedPortWithTheSystemText) {
  const auto address = resolve_socket_addresses("127.0.0.1:" + std::to_string(test::unused_loopback_port()));
  ASSERT_TRUE(address.has_value());
  const auto connection = connect_tcp(address->front(), 2s);
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error(), test::connection_refused_text());
}

TEST(SocketConnect, GivesUpWhenTheWaitExpires) {
  // A listener whose accept queue is full drops further handshakes, so a connect waits without an answer.
  server::testing_support::LoopbackSocket listener;
  listener.listen(0);
  listener.fill_queue(4);
  std::this_thread::sleep_for(50ms);

  const auto address = resolve_socket_addresses(listener.host_and_port());
  ASSERT_TRUE(address.has_value());
  const auto started = std::chrono::steady_clock::now();
  const auto connection = connect_tcp(address->front(), 300ms);
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error(), "connection timed out");
  EXPECT_GE(waited, 300ms);
}

TEST(SocketConnect, RefusesAZeroTimeOut) {
  const auto address = resolve_socket_addresses("127.0.0.1:9");
  ASSERT_TRUE(address.has_value());
  const auto connection = connect_tcp(address->front(), 0ns);
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error(), "cannot set a 0 duration timeout");
}

// The send contract with a short time-out, so no real printer time-out is waited out: against a peer that
// never reads, a send that takes what fits and then waits out the time-out fails, although it moved bytes;
// a send with the buffers already full fails the same way.
TEST(SocketSend, ASendThatWaitsOutTheTimeOutFailsEvenAfterMovingBytes) {
  test::FakeNetworkPrinter printer(
      test::FakeNetworkPrinter::Options{.behaviour = test::FakeNetworkPrinter::Behaviour::NeverRead});
  ASSERT_TRUE(printer.listening());
  const auto address = resolve_socket_addresses("127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(address.has_value());
  auto connection = connect_tcp(address->front(), 2s);
  ASSERT_TRUE(connection.has_value()) << connection.error();
  ASSERT_TRUE(connection->set_send_timeout(300ms).has_value());

  const std::vector<std::uint8_t> bytes(64 << 20, 0x20);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto started = std::chrono::steady_clock::now();
    const auto sent = connection->send_some(bytes);
    const auto waited = std::chrono::steady_clock::now() - started;
    ASSERT_FALSE(sent.has_value()) << "attempt " << attempt << " took " << *sent << " bytes";
    EXPECT_EQ(sent.error(), test::send_timed_out_text());
    EXPECT_GE(waited, 250ms);
  }
}

TEST(SocketSend, ASendThatFitsAnswersItsCount) {
  test::FakeNetworkPrinter printer;
  ASSERT_TRUE(printer.listening());
  const auto address = resolve_socket_addresses("127.0.0.1:" + std::to_string(printer.port()));
  ASSERT_TRUE(address.has_value());
  auto connection = connect_tcp(address->front(), 2s);
  ASSERT_TRUE(connection.has_value()) << connection.error();
  ASSERT_TRUE(connection->set_send_timeout(2s).has_value());
  const std::vector<std::uint8_t> bytes(1000, 0x1B);
  const auto sent = connection->send_some(bytes);
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_EQ(*sent, bytes.size());
}

}  // namespace
}  // namespace corvela::platform

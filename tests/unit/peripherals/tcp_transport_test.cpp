// send_escpos_tcp against printers on loopback ports.

#include "peripherals/tcp_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

#include "support/error_texts.h"
#include "support/tcp_fake_printer.h"

namespace corvela::peripherals {
namespace {

using namespace std::chrono_literals;
using test::FakeNetworkPrinter;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

std::vector<std::uint8_t> payload(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

std::string port_text(std::uint16_t port) { return std::to_string(port); }

TEST(TcpTransport, SendsThePayloadOverOneConnectionToTheTrimmedAddress) {
  FakeNetworkPrinter printer;
  ASSERT_TRUE(printer.listening());
  const auto bytes = payload(100'000);
  // Tab, no-break space and ideographic space around the address: Unicode White_Space.
  const auto sent = send_escpos_tcp("\t\u00A0127.0.0.1\u3000 ", printer.port(), bytes);
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_THAT(printer.wait_for_jobs(1), ElementsAre(bytes));
  EXPECT_EQ(printer.accepted(), 1u);
}

TEST(TcpTransport, EmptyPayloadConnectsSendsNothingAndSucceeds) {
  FakeNetworkPrinter printer;
  ASSERT_TRUE(printer.listening());
  const auto sent = send_escpos_tcp("127.0.0.1", printer.port(), {});
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_THAT(printer.wait_for_jobs(1), ElementsAre(std::vector<std::uint8_t>{}));
}

TEST(TcpTransport, ReachesAnUnbracketedIpv6Literal) {
  FakeNetworkPrinter printer(FakeNetworkPrinter::Options{.ipv6 = true});
  if (!printer.listening()) {
    GTEST_SKIP() << "no IPv6 loopback here";
  }
  const auto sent = send_escpos_tcp("::1", printer.port(), payload(23));
  ASSERT_TRUE(sent.has_value()) << sent.error();
  EXPECT_THAT(printer.wait_for_jobs(1), ElementsAre(payload(23)));
}

TEST(TcpTransport, RefusedPortNamesTheTrimmedAddressAndTheSystemText) {
  const std::uint16_t port = test::unused_loopback_port();
  const auto sent = send_escpos_tcp(" 127.0.0.1 ", port, payload(13));
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error(), "No se pudo conectar a impresora TCP 127.0.0.1:" + port_text(port) + ": " +
                              test::connection_refused_text());
}

TEST(TcpTransport, AnAddressThatAlreadyCarriesAPortIsInvalid) {
  // 192.168.1.50:9100:9100 splits into the host 192.168.1.50:9100, which no resolver accepts.
  const auto sent = send_escpos_tcp("192.168.1.50:9100", 9100, payload(13));
  ASSERT_FALSE(sent.has_value());
  EXPECT_THAT(sent.error(), StartsWith("Dirección de impresora inválida (192.168.1.50:9100:9100): "));
}

TEST(TcpTransport, AnEmptyAddressIsNotReplacedByADefault) {
  const std::uint16_t port = test::unused_loopback_port();
  const auto sent = send_escpos_tcp("  ", port, payload(13));
  ASSERT_FALSE(sent.has_value());
  // The host stays empty: the resolver refuses it (Linux) or the connect to the port fails (Windows).
  EXPECT_THAT(sent.error(), HasSubstr(std::string(":").append(port_text(port))));
  EXPECT_THAT(sent.error(), Not(HasSubstr("127.0.0.1")));
  EXPECT_THAT(sent.error(), Not(HasSubstr("192.168.1.200")));
}

TEST(TcpTransport, PrinterThatResetsTheConnectionGivesAWriteErrorNotASignal) {
  FakeNetworkPrinter printer(FakeNetworkPrinter::Options{.behaviour = FakeNetworkPrinter::Behaviour::Reset});
  ASSERT_TRUE(printer.listening());
  const auto sent = send_escpos_tcp("127.0.0.1", printer.port(), payload(32 << 20));
  ASSERT_FALSE(sent.has_value());
  const std::string prefix = "Error enviando bytes ESC/POS a 127.0.0.1:" + port_text(printer.port()) + ": ";
  ASSERT_THAT(sent.error(), StartsWith(prefix));
  EXPECT_TRUE(test::is_reset_write_text(sent.error().substr(prefix.size()))) << sent.error();
}

// A printer that takes the connection and never reads: once the system's buffers are full, the send that
// waits out the whole send time-out ends the write, also when it moved some bytes before giving up (the
// loopback buffers keep growing, so without that rule every send squeezes a little through and an 8 MB
// ticket holds the caller three or four time-outs long).
struct StalledPrinterCase {
  const char* name;
  int receive_buffer;  // 0: the system's own, which grows
};

class TcpTransportStalledPrinter : public ::testing::TestWithParam<StalledPrinterCase> {};

TEST_P(TcpTransportStalledPrinter, FailsWithTheTimeOutTextAfterOneSendTimeOut) {
  FakeNetworkPrinter printer(FakeNetworkPrinter::Options{.behaviour = FakeNetworkPrinter::Behaviour::NeverRead,
                                                         .receive_buffer = GetParam().receive_buffer});
  ASSERT_TRUE(printer.listening());
  const auto started = std::chrono::steady_clock::now();
  const auto sent = send_escpos_tcp("127.0.0.1", printer.port(), payload(8 << 20));
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error(), "Error enviando bytes ESC/POS a 127.0.0.1:" + port_text(printer.port()) + ": " +
                              test::send_timed_out_text());
  EXPECT_GE(waited, kPrinterSendTimeout);
  // Generous, so that a loaded machine does not fail it; one time-out plus the filling of the buffers.
  EXPECT_LT(waited, 9s);
}

INSTANTIATE_TEST_SUITE_P(Buffers, TcpTransportStalledPrinter,
                         ::testing::Values(StalledPrinterCase{"SmallestReceiveBuffer", 1},
                                           StalledPrinterCase{"SystemReceiveBuffer", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvela::peripherals

// send_escpos_tcp against printers on loopback ports.

#include "peripherals/tcp_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <numeric>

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
  EXPECT_EQ(sent.error(),
            "No se pudo conectar a impresora TCP 127.0.0.1:" + port_text(port) + ": Connection refused (os error 111)");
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
  EXPECT_THAT(sent.error(), HasSubstr("(:" + port_text(port) + ")"));
  EXPECT_THAT(sent.error(), Not(HasSubstr("192.168.1.200")));
}

TEST(TcpTransport, PrinterThatResetsTheConnectionGivesAWriteErrorNotASignal) {
  FakeNetworkPrinter printer(FakeNetworkPrinter::Options{.behaviour = FakeNetworkPrinter::Behaviour::Reset});
  ASSERT_TRUE(printer.listening());
  const auto sent = send_escpos_tcp("127.0.0.1", printer.port(), payload(32 << 20));
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error(),
            "Error enviando bytes ESC/POS a 127.0.0.1:" + port_text(printer.port()) + ": Broken pipe (os error 32)");
}

TEST(TcpTransport, PrinterThatNeverReadsFailsAfterTheSendTimeOut) {
  // The smallest receive buffer the system allows fills quickly. Each send then waits up to 4 s; the ones that
  // still squeeze some bytes through return them, and the first that moves nothing ends the write.
  FakeNetworkPrinter printer(
      FakeNetworkPrinter::Options{.behaviour = FakeNetworkPrinter::Behaviour::NeverRead, .receive_buffer = 1});
  ASSERT_TRUE(printer.listening());
  const auto started = std::chrono::steady_clock::now();
  const auto sent = send_escpos_tcp("127.0.0.1", printer.port(), payload(8 << 20));
  const auto waited = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(sent.has_value());
  EXPECT_EQ(sent.error(), "Error enviando bytes ESC/POS a 127.0.0.1:" + port_text(printer.port()) +
                              ": Resource temporarily unavailable (os error 11)");
  EXPECT_GE(waited, kPrinterSendTimeout);
}

}  // namespace
}  // namespace corvela::peripherals

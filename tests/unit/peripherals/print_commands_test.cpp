/*
 * Runs the print and cash drawer commands and checks what they hand to the transports and what
 * they report back. Most tests pass in callbacks from Recorder, which logs each send and can fail
 * a chosen one, so no device is needed. The expected jobs come from ticket() or from fixed byte
 * lists. The last two tests leave the transports out and go over real TCP on the loopback
 * interface.
 */
#include "peripherals/print_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "peripherals/escpos_ticket.h"
#include "support/error_texts.h"
#include "support/tcp_fake_printer.h"

namespace corvela::peripherals {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;
using Bytes = std::vector<std::uint8_t>;

// What the transports were asked to do, in order.
struct Sent {
  std::string transport;  // "tcp" or "spooler"
  std::string target;     // "ip|port" (untrimmed) or the printer name as given ("<absent>" when absent)
  Bytes bytes;
};

// The callbacks made by transports() capture this, so a Recorder must stay in place and outlive
// the PrintTransports built from it. Both callbacks append to the same list, which keeps the order
// of sends across transports.
struct Recorder {
  std::vector<Sent> sent;
  std::optional<std::size_t> failing_copy;  // the call (counted from 0) that fails
  std::string spooler_printer = "Caja";     // the name the spooler reports

  PrintTransports transports() {
    return {
        [this](std::string_view ip, std::uint16_t port,
               std::span<const std::uint8_t> bytes) -> std::expected<void, std::string> {
          sent.push_back({"tcp", std::string(ip) + "|" + std::to_string(port), Bytes(bytes.begin(), bytes.end())});
          // The send is logged before this check, so sent.size() - 1 is the index of the current
          // call and a failing call is still on record. With failing_copy = 1, the first call
          // compares 0 and passes, the second compares 1 and fails. An absent failing_copy equals
          // no index, so nothing fails.
          if (failing_copy == sent.size() - 1) return std::unexpected(std::string("fallo del transporte TCP"));
          return {};
        },
        [this](const std::optional<std::string>& name,
               std::span<const std::uint8_t> bytes) -> std::expected<std::string, std::string> {
          sent.push_back({"spooler", name.value_or("<absent>"), Bytes(bytes.begin(), bytes.end())});
          if (failing_copy == sent.size() - 1) return std::unexpected(std::string("fallo del spooler"));
          // The reported name is independent of the requested one, which lets a test tell which of
          // the two ends up in the detail text.
          return spooler_printer;
        },
    };
  }
};

// The same bytes as ticket("", false), written out by hand: 5 to set up, 4 line feeds and 4 for
// the cut, 13 in all.
const Bytes kEmptyTicket{0x1B, 0x40, 0x1B, 0x61, 0x00, 0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00};
// Two ESC p commands of five bytes each, for outputs 0 and 1, so a pulse counts as 10 bytes.
const Bytes kPulse{0x1B, 0x70, 0x00, 0x19, 0xFA, 0x1B, 0x70, 0x01, 0x19, 0xFA};

// ESC @, ESC a 0, the folded body, four line feeds, GS V 66 0, and the pulse when asked.
Bytes ticket(std::string_view body, bool drawer) {
  // The explicit lengths 5 and 8 are needed because both literals contain a zero byte. Built from
  // the bare literal, the string would stop at that zero and the head would lose its fifth byte.
  std::string bytes =
      std::string("\x1B\x40\x1B\x61\x00", 5) + std::string(body) + std::string("\x0A\x0A\x0A\x0A\x1D\x56\x42\x00", 8);
  // The length matters here too: without it the string would end before the first zero, after two
  // of the ten bytes.
  if (drawer) bytes += std::string("\x1B\x70\x00\x19\xFA\x1B\x70\x01\x19\xFA", 10);
  return Bytes(bytes.begin(), bytes.end());
}

// Everything but the mode stays absent, so a request used as it is prints the empty ticket.
PrintEscPosRequest request(std::string mode) {
  PrintEscPosRequest req;
  req.mode = std::move(mode);
  return req;
}

CashDrawerRequest drawer_request(std::string mode, std::optional<std::string> ip = std::nullopt,
                                 std::optional<std::uint16_t> port = std::nullopt,
                                 std::optional<std::string> name = std::nullopt) {
  CashDrawerRequest req;
  req.mode = std::move(mode);
  req.printerIp = std::move(ip);
  req.printerPort = port;
  req.printerName = std::move(name);
  return req;
}

TEST(PrintEscposSilent, TcpAloneSendsTheEmptyTicketOnceToTheDefaultAddress) {
  Recorder r;
  const auto result = print_escpos_silent(request("tcp"), r.transports());
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].transport, "tcp");
  EXPECT_EQ(r.sent[0].target, "192.168.1.200|9100");
  EXPECT_EQ(r.sent[0].bytes, kEmptyTicket);
  EXPECT_TRUE(result->ok);
  EXPECT_EQ(result->bytesSent, 13u);
  EXPECT_EQ(result->mode, "tcp");
  EXPECT_EQ(result->detail, "Impreso por TCP 192.168.1.200:9100");
}

TEST(PrintEscposSilent, OnlyTheExactModeTcpSelectsRawTcp) {
  // The comparison with "tcp" neither trims nor folds case, so each of these goes to the spooler.
  // The result still echoes the mode as it was given, not the transport chosen.
  for (const std::string mode : {"TCP", " tcp", "tcp ", "Tcp", "", "spooler", "tcp\n"}) {
    SCOPED_TRACE("[" + mode + "]");
    Recorder r;
    const auto result = print_escpos_silent(request(mode), r.transports());
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].transport, "spooler");
    EXPECT_EQ(r.sent[0].target, "<absent>");
    EXPECT_EQ(result->mode, mode);
    EXPECT_EQ(result->detail, "Impreso silenciosamente en Caja");
  }
}

TEST(PrintEscposSilent, DestinationIsTakenAsGivenAndTheTransportTrims) {
  struct Case {
    std::optional<std::string> ip;
    std::optional<std::uint16_t> port;
    std::string target;
    std::string detail;
  };
  // Defaults apply only to absent members: an empty address stays empty and port 0 stays 0. The
  // doubled blank in the first detail is the text's own blank followed by the address's leading
  // one.
  const std::vector<Case> cases{
      {" 192.168.1.50 ", std::nullopt, " 192.168.1.50 |9100", "Impreso por TCP  192.168.1.50 :9100"},
      {"", std::nullopt, "|9100", "Impreso por TCP :9100"},  // an empty address does not bring in the default
      {std::nullopt, 9101, "192.168.1.200|9101", "Impreso por TCP 192.168.1.200:9101"},
      {"10.0.0.7", 0, "10.0.0.7|0", "Impreso por TCP 10.0.0.7:0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    Recorder r;
    auto req = request("tcp");
    req.printerIp = c.ip;
    req.printerPort = c.port;
    // Set in each case to show that the printer name has no influence on a TCP job.
    req.printerName = "ignorada en TCP";
    const auto result = print_escpos_silent(req, r.transports());
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].target, c.target);
    EXPECT_EQ(result->detail, c.detail);
  }
}

TEST(PrintEscposSilent, SpoolerGetsThePrinterNameUntrimmedAndTheDetailNamesThePrinterUsed) {
  Recorder r;
  r.spooler_printer = "Caja 1";
  auto req = request("");
  // The blanks reach the spooler callback as given, while the detail uses the name that callback
  // returns, here "Caja 1" without them.
  req.printerName = "  Caja 1 ";
  req.printerIp = "ignorada en spooler";
  const auto result = print_escpos_silent(req, r.transports());
  ASSERT_TRUE(result.has_value()) << result.error();
  ASSERT_EQ(r.sent.size(), 1u);
  EXPECT_EQ(r.sent[0].target, "  Caja 1 ");
  EXPECT_EQ(result->detail, "Impreso silenciosamente en Caja 1");
}

// One payload choice: an empty optional leaves the request member absent, and expected is the
// complete job, setup and cut included.
struct PayloadCase {
  std::string label;
  std::optional<std::string> raw;
  std::optional<std::string> text;
  std::optional<bool> drawer;
  Bytes expected;
};

TEST(PrintEscposSilent, ChoosesBetweenTheBase64PayloadAndTheTextTicket) {
  // Base64 wins over the text unless it is absent or blank, and its decoded bytes are the whole
  // job: no setup, cut or pulse is added. A text is folded to plain letters and wrapped, so "Año"
  // with the drawer gives 5 + 3 + 8 + 10 = 26 bytes.
  const std::vector<PayloadCase> cases{
      {"text with the drawer pulse", std::nullopt, "Año", true, ticket("Ano", true)},
      {"text without a drawer", std::nullopt, "PIÑA", false, ticket("PINA", false)},
      {"blank Base64 prints the text", " \t\n ", "Hola", std::nullopt, ticket("Hola", false)},
      {"empty Base64 prints the text", "", "Hola", std::nullopt, ticket("Hola", false)},
      {"Base64 alone, nothing added even with the drawer asked",
       "G0AbaQ==",
       "ignorado",
       true,
       {0x1B, 0x40, 0x1B, 0x69}},
      {"Base64 with blanks and a line break around it",
       "\n G0AbaQ==\r\n",
       std::nullopt,
       std::nullopt,
       {0x1B, 0x40, 0x1B, 0x69}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Recorder r;
    auto req = request("tcp");
    req.rawBase64 = c.raw;
    req.text = c.text;
    req.openDrawer = c.drawer;
    const auto result = print_escpos_silent(req, r.transports());
    ASSERT_TRUE(result.has_value()) << result.error();
    ASSERT_EQ(r.sent.size(), 1u);
    EXPECT_EQ(r.sent[0].bytes, c.expected);
    EXPECT_EQ(result->bytesSent, c.expected.size());
  }
}

TEST(PrintEscposSilent, InvalidBase64IsRefusedAndNothingIsSent) {
  // Blanks are tolerated only around the payload. The cases are an inner line break, missing
  // padding, an inner blank, a character of the URL alphabet, one pad too many, and a last
  // character whose unused low bits are not zero.
  for (const std::string raw : {"G0Ab\naQ==", "G0AbaQ", "G0Ab aQ==", "G0Ab-Q==", "G0Aba===", "G0AbaR=="}) {
    SCOPED_TRACE(raw);
    Recorder r;
    auto req = request("tcp");
    req.rawBase64 = raw;
    // A valid text is present, so falling back to it after the failed decoding would show up as a
    // send.
    req.text = "Hola";
    const auto result = print_escpos_silent(req, r.transports());
    ASSERT_FALSE(result.has_value());
    EXPECT_THAT(result.error(), StartsWith("Base64 ESC/POS inválido: "));
    // Some reason must follow the prefix, but its wording is left open.
    EXPECT_GT(result.error().size(), std::string("Base64 ESC/POS inválido: ").size());
    EXPECT_TRUE(r.sent.empty());
  }
}

TEST(PrintEscposSilent, CopiesAreSeparateSendsAndCountInBytesSent) {
  struct Case {
    std::optional<std::uint8_t> copies;
    std::size_t sends;
  };
  // Absent and 0 both mean one copy. 255 is the largest value the 8-bit member holds, and its
  // total of 20 * 255 = 5100 bytes shows that the sum is not kept in 8 bits.
  for (const Case c : {Case{std::nullopt, 1}, Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{255, 255}}) {
    SCOPED_TRACE(c.sends);
    // "usb" is not "tcp", so it stands for the spooler path here.
    for (const std::string mode : {"tcp", "usb"}) {
      Recorder r;
      auto req = request(mode);
      req.rawBase64 = "AAECAwQFBgcICQoLDA0ODxAREhM=";  // 20 bytes
      req.copies = c.copies;
      const auto result = print_escpos_silent(req, r.transports());
      ASSERT_TRUE(result.has_value()) << result.error();
      EXPECT_EQ(r.sent.size(), c.sends);
      EXPECT_EQ(result->bytesSent, 20u * c.sends);
      for (const auto& s : r.sent) EXPECT_EQ(s.bytes.size(), 20u);
    }
  }
}

TEST(PrintEscposSilent, FirstFailingCopyEndsTheCommandWithTheTransportMessage) {
  for (const std::string mode : {"tcp", "usb"}) {
    SCOPED_TRACE(mode);
    Recorder r;
    // Counted from 0, so the second of the three copies fails.
    r.failing_copy = 1;
    auto req = request(mode);
    req.copies = 3;
    const auto result = print_escpos_silent(req, r.transports());
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), mode == "tcp" ? "fallo del transporte TCP" : "fallo del spooler");
    EXPECT_EQ(r.sent.size(), 2u);  // the first copy went out, the third was never tried
  }
}

TEST(OpenCashDrawer, SendsThePulseAloneOnceOnEitherTransport) {
  Recorder r;
  // One Recorder serves all three calls, so r.sent holds them in call order for the checks at the
  // end. The printer name is ignored because the mode is "tcp".
  auto tcp = open_cash_drawer(drawer_request("tcp", " 10.0.0.9", 9101, "ignorada"), r.transports());
  ASSERT_TRUE(tcp.has_value()) << tcp.error();
  EXPECT_EQ(tcp->bytesSent, 10u);
  EXPECT_EQ(tcp->mode, "tcp");
  EXPECT_EQ(tcp->detail, "Pulso RJ-11 enviado a  10.0.0.9:9101");

  auto defaults = open_cash_drawer(drawer_request("tcp"), r.transports());
  ASSERT_TRUE(defaults.has_value()) << defaults.error();
  EXPECT_EQ(defaults->detail, "Pulso RJ-11 enviado a 192.168.1.200:9100");

  // Upper case "TCP" selects the spooler, so the detail names the printer the callback reports.
  auto spooler = open_cash_drawer(drawer_request("TCP"), r.transports());
  ASSERT_TRUE(spooler.has_value()) << spooler.error();
  EXPECT_EQ(spooler->bytesSent, 10u);
  EXPECT_EQ(spooler->mode, "TCP");
  EXPECT_EQ(spooler->detail, "Pulso RJ-11 enviado a Caja");

  ASSERT_EQ(r.sent.size(), 3u);
  EXPECT_EQ(r.sent[0].target, " 10.0.0.9|9101");
  EXPECT_EQ(r.sent[1].target, "192.168.1.200|9100");
  EXPECT_EQ(r.sent[2].target, "<absent>");
  for (const auto& s : r.sent) EXPECT_EQ(s.bytes, kPulse);
}

TEST(OpenCashDrawer, TransportFailureIsPassedOnUnchanged) {
  Recorder r;
  r.failing_copy = 0;
  // Any mode other than "tcp" would do to reach the spooler callback.
  const auto result = open_cash_drawer(drawer_request("caja"), r.transports());
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "fallo del spooler");
}

// The same commands over the real TCP transport, to a printer on a loopback port.
TEST(PrintCommandsOverLoopback, EachCopyIsItsOwnConnectionWithTheExactTicket) {
  test::FakeNetworkPrinter printer;
  // Checked first because the test needs a working listener before it uses the port.
  ASSERT_TRUE(printer.listening());
  auto req = request("tcp");
  req.printerIp = "127.0.0.1";
  req.printerPort = printer.port();
  req.text = "Café ¿Sí?\nTotal: 1.000 €";
  req.openDrawer = true;
  req.copies = 3;
  const auto result = print_escpos_silent(req);
  ASSERT_TRUE(result.has_value()) << result.error();
  // Accents are dropped, while "¿" and "€" each become one blank, hence the two blanks after
  // "Cafe" and at the end. The body is 24 bytes, so a copy is 5 + 24 + 8 + 10 = 47 bytes and the
  // three make 141.
  const Bytes expected = ticket("Cafe  Si?\nTotal: 1.000  ", true);
  EXPECT_THAT(printer.wait_for_jobs(3), ElementsAre(expected, expected, expected));
  // Three accepted connections rule out one connection carrying all the copies.
  EXPECT_EQ(printer.accepted(), 3u);
  EXPECT_EQ(result->bytesSent, 3 * expected.size());
  EXPECT_EQ(result->detail, "Impreso por TCP 127.0.0.1:" + std::to_string(printer.port()));

  const auto drawer = open_cash_drawer(drawer_request("tcp", "127.0.0.1", printer.port()));
  ASSERT_TRUE(drawer.has_value()) << drawer.error();
  // The printer keeps the three tickets from before, so the pulse is the fourth job, at index 3.
  const auto jobs = printer.wait_for_jobs(4);
  ASSERT_EQ(jobs.size(), 4u);
  EXPECT_EQ(jobs[3], kPulse);
}

TEST(PrintCommandsOverLoopback, AnUnreachablePrinterGetsTheConnectMessage) {
  const std::uint16_t port = test::unused_loopback_port();
  auto req = request("tcp");
  // The connect error shows the address trimmed because the transport words it, whereas the
  // success detail of the command keeps the blanks.
  req.printerIp = " 127.0.0.1 ";
  req.printerPort = port;
  const auto result = print_escpos_silent(req);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "No se pudo conectar a impresora TCP 127.0.0.1:" + std::to_string(port) + ": " +
                                test::connection_refused_text());
}

}  // namespace
}  // namespace corvela::peripherals

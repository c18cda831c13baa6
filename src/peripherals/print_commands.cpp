#include "peripherals/print_commands.h"

#include <vector>

#include "peripherals/base64.h"
#include "peripherals/escpos_ticket.h"
#include "peripherals/messages.h"
#include "peripherals/spooler_transport.h"
#include "peripherals/tcp_transport.h"
#include "text/unicode_text.h"

namespace corvela::peripherals {

namespace {

// Byte for byte: "TCP" or " tcp" go to the spooler.
bool is_tcp(std::string_view mode) { return mode == "tcp"; }

struct TcpTarget {
  std::string ip;  // as the request gave it; the transport trims it for the connection
  std::uint16_t port;
};

TcpTarget tcp_target(const std::optional<std::string>& ip, std::optional<std::uint16_t> port) {
  return {ip ? *ip : std::string(DEFAULT_PRINTER_IP), port.value_or(DEFAULT_PRINTER_PORT)};
}

std::string address_text(const TcpTarget& target) { return target.ip + ":" + std::to_string(target.port); }

}  // namespace

const PrintTransports& system_transports() {
  static const PrintTransports transports{
      [](std::string_view ip, std::uint16_t port, std::span<const std::uint8_t> bytes) {
        return send_escpos_tcp(ip, port, bytes);
      },
      [](const std::optional<std::string>& printer_name, std::span<const std::uint8_t> bytes) {
        return print_raw_spooler(printer_name, bytes);
      },
  };
  return transports;
}

std::expected<PrintResult, std::string> print_escpos_silent(PrintEscPosRequest req, const PrintTransports& transports) {
  std::vector<std::uint8_t> payload;
  const std::string_view raw = req.rawBase64 ? text::trim_white_space(*req.rawBase64) : std::string_view();
  if (!raw.empty()) {
    auto decoded = decode_base64(raw);
    if (!decoded) return std::unexpected(std::string(messages::kBadBase64) + decoded.error());
    payload = std::move(*decoded);
  } else {
    payload = build_text_ticket(req.text.value_or(std::string()), req.openDrawer.value_or(false));
  }

  const unsigned copies = req.copies.value_or(0) == 0 ? 1u : *req.copies;
  const bool tcp = is_tcp(req.mode);
  const TcpTarget target = tcp_target(req.printerIp, req.printerPort);

  std::string detail;
  for (unsigned copy = 0; copy < copies; ++copy) {
    if (tcp) {
      if (auto sent = transports.tcp(target.ip, target.port, payload); !sent) return std::unexpected(sent.error());
      detail = messages::printed_by_tcp(address_text(target));
    } else {
      auto printer = transports.spooler(req.printerName, payload);
      if (!printer) return std::unexpected(printer.error());
      detail = messages::printed_silently(*printer);
    }
  }
  return PrintResult{true, static_cast<std::uint64_t>(copies) * payload.size(), std::move(req.mode), std::move(detail)};
}

std::expected<PrintResult, std::string> open_cash_drawer(CashDrawerRequest req, const PrintTransports& transports) {
  const std::span<const std::uint8_t> pulse(CASH_DRAWER_PULSE);
  std::string detail;
  if (is_tcp(req.mode)) {
    const TcpTarget target = tcp_target(req.printerIp, req.printerPort);
    if (auto sent = transports.tcp(target.ip, target.port, pulse); !sent) return std::unexpected(sent.error());
    detail = messages::drawer_pulse_sent(address_text(target));
  } else {
    auto printer = transports.spooler(req.printerName, pulse);
    if (!printer) return std::unexpected(printer.error());
    detail = messages::drawer_pulse_sent(*printer);
  }
  return PrintResult{true, pulse.size(), std::move(req.mode), std::move(detail)};
}

}  // namespace corvela::peripherals

#pragma once
// The bodies of print_escpos_silent and open_cash_drawer: the payload, the copies, and the transport the
// request's mode selects ("tcp" exactly: raw TCP; any other text: the system spooler).

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "peripherals/print_request.h"

namespace corvela::peripherals {

inline constexpr std::string_view DEFAULT_PRINTER_IP = "192.168.1.200";
inline constexpr std::uint16_t DEFAULT_PRINTER_PORT = 9100;

// The two transports, replaceable so the commands can be tried against recording doubles.
struct PrintTransports {
  std::function<std::expected<void, std::string>(std::string_view ip, std::uint16_t port,
                                                 std::span<const std::uint8_t> bytes)>
      tcp;
  // Answers the name of the printer used.
  std::function<std::expected<std::string, std::string>(const std::optional<std::string>& printer_name,
                                                        std::span<const std::uint8_t> bytes)>
      spooler;
};

// send_escpos_tcp and print_raw_spooler on the machine's spooler.
const PrintTransports& system_transports();

std::expected<PrintResult, std::string> print_escpos_silent(PrintEscPosRequest req,
                                                            const PrintTransports& transports = system_transports());
std::expected<PrintResult, std::string> open_cash_drawer(CashDrawerRequest req,
                                                         const PrintTransports& transports = system_transports());

}  // namespace corvela::peripherals

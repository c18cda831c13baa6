#pragma once
// Raw TCP to a network receipt printer: one connection per call, the whole payload written, then closed.
// Nothing is read back.

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace corvela::peripherals {

inline constexpr std::chrono::seconds kPrinterConnectTimeout{4};
inline constexpr std::chrono::seconds kPrinterSendTimeout{4};

// `ip` is trimmed of Unicode white space and joined with the port as "{ip}:{port}", the address text every
// message names. Blocks for the name lookup, up to 4 s for the connect and, for the write, until the
// system has taken every byte or one send has waited the whole 4 s send time-out: that ends the write
// with the time-out text, also when that send moved some bytes (a printer that stopped reading).
std::expected<void, std::string> send_escpos_tcp(std::string_view ip, std::uint16_t port,
                                                 std::span<const std::uint8_t> bytes);

}  // namespace corvela::peripherals

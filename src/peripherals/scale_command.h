#pragma once
// read_scale_weight: one weight from a serial scale. Opens the port, sends the protocol's request, collects
// the reply for a bounded time and hands it to the frame parser.

#include <chrono>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "peripherals/scale_reading.h"
#include "platform/serial.h"

namespace corvela::peripherals {

inline constexpr std::uint32_t kScaleDefaultBaudRate = 9600;
inline constexpr std::string_view kScaleDefaultProtocol = "TORREY";
inline constexpr std::chrono::milliseconds kScaleReadTimeout{350};
inline constexpr std::chrono::milliseconds kScaleReplyBudget{1200};
inline constexpr std::size_t kScaleReadChunk = 64;

// The request bytes for a protocol name (already upper-cased): "S\r\n" for METTLER, "W\r\n" for GENERIC,
// "P" for any other name.
std::span<const std::uint8_t> scale_request_bytes(std::string_view upper_protocol);

// Resolves with a reading (ok or not); rejects with a Spanish message when the port cannot be opened or a
// read fails. The port is closed before it returns.
std::expected<ScaleReading, std::string> read_scale_weight(
    const ReadScaleRequest& request, platform::SerialPorts& ports = platform::system_serial_ports());

}  // namespace corvela::peripherals

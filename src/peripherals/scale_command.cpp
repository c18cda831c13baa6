/*
 * Runs one request and reply exchange with a serial scale. The port is opened under its trimmed
 * name, the protocol's request bytes are sent, and chunks are gathered until a line end, a silence
 * after data, or the end of the time budget. Whatever was gathered goes to the frame parser, so a
 * silent or garbled scale gives a reading with ok false, while open and read failures come back as
 * errors.
 */
#include "peripherals/scale_command.h"

#include <algorithm>
#include <array>
#include <vector>

#include "peripherals/messages.h"
#include "peripherals/scale_frame.h"
#include "text/unicode_text.h"
#include "text/utf8.h"

namespace corvela::peripherals {

namespace {

struct ProtocolRequest {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

constexpr std::array<std::uint8_t, 3> kMettlerRequest{'S', '\r', '\n'};
constexpr std::array<std::uint8_t, 3> kGenericRequest{'W', '\r', '\n'};
constexpr std::array<std::uint8_t, 1> kOtherRequest{'P'};

constexpr std::array<ProtocolRequest, 2> kProtocolRequests{{
    {"METTLER", kMettlerRequest},
    {"GENERIC", kGenericRequest},
}};

bool has_line_end(std::span<const std::uint8_t> chunk) {
  for (std::uint8_t b : chunk) {
    if (b == '\n' || b == '\r') return true;
  }
  return false;
}

}  // namespace

std::span<const std::uint8_t> scale_request_bytes(std::string_view upper_protocol) {
  for (const auto& request : kProtocolRequests) {
    if (request.name == upper_protocol) return request.bytes;
  }
  // The default protocol, TORREY, has no row in the table and gets its request here.
  return kOtherRequest;
}

std::expected<ScaleReading, std::string> read_scale_weight(const ReadScaleRequest& request,
                                                           platform::SerialPorts& ports) {
  using Clock = std::chrono::steady_clock;
  const std::uint32_t baud = request.baudRate.value_or(kScaleDefaultBaudRate);
  // The trimmed view is used for opening only; the error messages quote the port as the caller
  // wrote it.
  const std::string_view name = text::trim_white_space(request.port);

  auto opened = ports.open(name, platform::SerialSettings{baud, kScaleReadTimeout});
  if (!opened) {
    return std::unexpected(messages::cannot_open_scale_port(request.port, baud, opened.error().description));
  }
  platform::SerialPort& port = **opened;

  // The protocol name is upper-cased but not trimmed: " METTLER" is some other scale.
  const std::string protocol = text::to_upper(request.protocol.value_or(std::string(kScaleDefaultProtocol)));
  // A failed write or flush says nothing the reads below will not.
  (void)port.write_all(scale_request_bytes(protocol));
  (void)port.flush();

  const Clock::time_point start = Clock::now();
  std::vector<std::uint8_t> collected;
  collected.reserve(128);
  std::array<std::uint8_t, kScaleReadChunk> chunk{};
  // The budget is checked between reads, so a read begun just before 1200 ms can add its own 350
  // ms timeout.
  while (Clock::now() - start < kScaleReplyBudget) {
    auto n = port.read(chunk);
    if (!n) {
      if (n.error().kind == platform::SerialErrorKind::TimedOut) {
        // Before the first byte a timeout means the scale has not answered yet, so waiting goes
        // on; after it, silence marks the end of the reply.
        if (collected.empty()) continue;
        break;
      }
      return std::unexpected(messages::scale_read_failed(request.port, n.error().description));
    }
    if (*n == 0) continue;
    const std::span<const std::uint8_t> got(chunk.data(), std::min(*n, chunk.size()));
    collected.insert(collected.end(), got.begin(), got.end());
    // The line end must come in this chunk and the reply must be more than a stray few bytes.
    if (has_line_end(got) && collected.size() > 3) break;
  }
  return parse_scale_frame(text::utf8_lossy(collected));
}

}  // namespace corvela::peripherals

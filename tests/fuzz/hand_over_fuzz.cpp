// The single-instance hand-over frame: dwData and cbData as little-endian 32-bit numbers, then the bytes.
// A frame that decodes is sent on as a NUL-separated hand-over, which decodes to the same message.

#include <span>

#include "fuzz_check.h"
#include "services/single_instance_service.h"

using namespace corvela;

namespace {

std::uint32_t read_u32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  const std::uint32_t code = read_u32(data);
  const std::size_t length = std::min<std::size_t>(read_u32(data + 4), size - 8);
  const std::span<const std::uint8_t> bytes(data + 8, length);

  const std::optional<services::HandOver> message = services::decode_hand_over(code, bytes);
  const bool hand_over = code == services::kHandOverNulSeparated || code == services::kHandOverBarSeparated;
  FUZZ_CHECK(message.has_value() == hand_over, "code %u decoded: %d", code, message.has_value());
  if (!message) return 0;

  const std::vector<std::uint8_t> sent = services::encode_hand_over(*message);
  const std::optional<services::HandOver> received = services::decode_hand_over(services::kHandOverNulSeparated, sent);
  FUZZ_CHECK(received.has_value() && *received == *message, "hand-over of %zu arguments changed on the way",
             message->arguments.size());
  return 0;
}

/*
 * Makes the key of a run, compares received keys with it and decides whether a payload may reach
 * the handlers.
 */
#include "framework/page_call.h"

#include <array>
#include <cstdint>
#include <random>

#include "json/read.h"

namespace corvela::framework {

std::string make_invoke_key() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  key.reserve(32);
  for (int i = 0; i < 4; ++i) {
    std::uint32_t word = device();
    for (int j = 0; j < 8; ++j) {
      // Takes the lowest four bits first, so a word of 0x2A becomes "a2000000"; four words give 32
      // digits.
      key.push_back(kHex[word & 0xF]);
      word >>= 4;
    }
  }
  return key;
}

// An empty expected key matches nothing, not even an empty received one.
bool invoke_key_matches(std::string_view expected, std::string_view received) {
  // The length of the key is no secret; its contents are.
  if (expected.size() != received.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // A bit once set in diff stays set, so the loop needs no early exit.
    diff |= static_cast<unsigned char>(expected[i] ^ received[i]);
  }
  return diff == 0;
}

std::optional<std::string> admit_payload(std::string_view command, const Payload& payload) {
  if (const auto* bytes = std::get_if<RawBytes>(&payload)) {
    // The limit itself is allowed: 33554432 bytes pass, one more is refused.
    if (bytes->size() <= kMaxArgsBytes) return std::nullopt;
    return invalid_payload(command, messages::bytes_too_large(kMaxArgsBytes));
  }
  const std::string& text = std::get<JsonText>(payload).text;
  if (text.size() > kMaxArgsBytes) {
    return invalid_payload(command, messages::json_too_large(kMaxArgsBytes));
  }
  if (auto refused = json::check_document(text, kMaxArgsDepth)) return invalid_payload(command, *refused);
  return std::nullopt;
}

}  // namespace corvela::framework

// Strict Base64: every accepted text is the one canonical encoding of what it decodes to, and every byte
// string's canonical encoding is accepted.

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "peripherals/base64.h"

using namespace corvela;

namespace {

// Uses each fuzz input twice: as Base64 text offered to decode_base64, and as raw bytes that
// encode() turns into text which must decode back to them. encode() is written out here, so the
// decoder is measured against separate code.
std::string encode(const std::uint8_t* data, std::size_t size) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < size; i += 3) {
    // Missing bytes of the last group count as zero, and '=' replaces the digits that would hold
    // only them: the single byte 0x4D gives n = 0x4D0000, digits 19 and 16, and so "TQ==".
    const std::uint32_t n = std::uint32_t{data[i]} << 16 | (i + 1 < size ? std::uint32_t{data[i + 1]} << 8 : 0) |
                            (i + 2 < size ? data[i + 2] : 0);
    out += kAlphabet[n >> 18 & 63];
    out += kAlphabet[n >> 12 & 63];
    out += i + 1 < size ? kAlphabet[n >> 6 & 63] : '=';
    out += i + 2 < size ? kAlphabet[n & 63] : '=';
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  if (const auto decoded = peripherals::decode_base64(text)) {
    const std::string canonical = encode(decoded->data(), decoded->size());
    // Comparing the text itself, not the bytes, catches a second spelling of the same data.
    FUZZ_CHECK(canonical == text, "%s was accepted; its bytes encode as %s", fuzz::escaped(text).c_str(),
               canonical.c_str());
  } else {
    FUZZ_CHECK(!decoded.error().empty(), "refusal of %s gives no reason", fuzz::escaped(text).c_str());
  }

  const std::string canonical = encode(data, size);
  const auto decoded = peripherals::decode_base64(canonical);
  FUZZ_CHECK(decoded.has_value(), "canonical %s refused: %s", canonical.c_str(), decoded.error().c_str());
  FUZZ_CHECK(*decoded == std::vector<std::uint8_t>(data, data + size), "canonical %s decodes to other bytes",
             canonical.c_str());
  return 0;
}

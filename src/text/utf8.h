#pragma once
// The one UTF-8 decoder of the host. An ill-formed sequence is its maximal ill-formed subpart (at
// least one byte), as the Unicode Standard recommends and the Encoding Standard's decoder does
// (https://encoding.spec.whatwg.org/#utf-8-decoder): the way browsers read bad bytes in text and
// URLs. Overlong forms, surrogates and values past U+10FFFF are ill-formed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace corvela::text {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// One code point's worth of UTF-8.
struct Utf8Sequence {
  char32_t code_point = 0;  // kReplacementCharacter when the sequence is ill-formed
  std::size_t length = 0;   // bytes it spans, at least 1
  bool valid = false;
};

// Code point at a time: the sequence that starts at `text[position]` (position < text.size()).
// Defined here so that the loops over text compile it in place.
constexpr Utf8Sequence decode_utf8(std::string_view text, std::size_t position) {
  const std::size_t left = text.size() - position;
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[position + k]); };
  // Whether the k-th byte exists and lies in [low, high]; the byte that breaks a sequence is not
  // part of it, it is read again as the start of the next one.
  const auto fits = [&](std::size_t k, std::uint8_t low, std::uint8_t high) {
    return k < left && byte(k) >= low && byte(k) <= high;
  };
  constexpr Utf8Sequence kBroken1{kReplacementCharacter, 1, false};
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {lead, 1, true};
  if (lead >= 0xC2 && lead <= 0xDF) {
    if (!fits(1, 0x80, 0xBF)) return kBroken1;
    return {static_cast<char32_t>(((lead & 0x1F) << 6) | (byte(1) & 0x3F)), 2, true};
  }
  if (lead >= 0xE0 && lead <= 0xEF) {
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;   // overlong
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;  // surrogates
    if (!fits(1, low, high)) return kBroken1;
    if (!fits(2, 0x80, 0xBF)) return {kReplacementCharacter, 2, false};
    return {static_cast<char32_t>(((lead & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F)), 3, true};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;   // overlong
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;  // past U+10FFFF
    if (!fits(1, low, high)) return kBroken1;
    if (!fits(2, 0x80, 0xBF)) return {kReplacementCharacter, 2, false};
    if (!fits(3, 0x80, 0xBF)) return {kReplacementCharacter, 3, false};
    return {static_cast<char32_t>(((lead & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                                  (byte(3) & 0x3F)),
            4, true};
  }
  return kBroken1;
}

// Strict: whether the bytes are well-formed UTF-8 throughout.
bool is_valid_utf8(std::string_view bytes);

// Lossy: the bytes as UTF-8 text, each ill-formed sequence replaced by U+FFFD; valid input comes
// back unchanged.
std::string utf8_lossy(std::string_view bytes);
std::string utf8_lossy(std::span<const std::uint8_t> bytes);

// Lossy, to code points: each ill-formed sequence reads as one U+FFFD.
std::u32string to_code_points(std::string_view bytes);

// Code points to UTF-8; surrogates and values past U+10FFFF are written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);
std::string to_utf8(std::u32string_view code_points);

}  // namespace corvela::text

#include "peripherals/base64.h"

#include <array>
#include <cstdio>

#include "peripherals/messages.h"

namespace corvela::peripherals {

namespace {

constexpr std::uint8_t kInvalid = 0x80;  // any value with this bit is not a symbol of the alphabet

constexpr std::array<std::uint8_t, 256> kSymbolValue = [] {
  std::array<std::uint8_t, 256> table{};
  for (auto& v : table) v = kInvalid;
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i)
    table[static_cast<std::uint8_t>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}();

std::string describe_byte(std::uint8_t byte) {
  char text[32];
  if (byte >= 0x21 && byte <= 0x7E) {
    std::snprintf(text, sizeof text, "'%c'", static_cast<char>(byte));
  } else {
    std::snprintf(text, sizeof text, "0x%02X", byte);
  }
  return text;
}

std::string invalid_character(std::string_view text, std::size_t position) {
  const auto byte = static_cast<std::uint8_t>(text[position]);
  if (byte == '=') return messages::misplaced_padding(position);
  return messages::invalid_base64_character(describe_byte(byte), position);
}

std::uint8_t value_at(std::string_view text, std::size_t i) { return kSymbolValue[static_cast<std::uint8_t>(text[i])]; }

}  // namespace

std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text) {
  const std::size_t length = text.size();
  const auto* in = reinterpret_cast<const std::uint8_t*>(text.data());

  // Every quantum but the last carries three bytes and no padding; the last one is checked on its own.
  const std::size_t full = length >= 4 ? (length - 1) / 4 : 0;
  std::vector<std::uint8_t> out(full * 3 + 3);
  std::uint8_t* o = out.data();
  for (std::size_t q = 0; q < full; ++q, in += 4, o += 3) {
    const std::uint8_t a = kSymbolValue[in[0]], b = kSymbolValue[in[1]], c = kSymbolValue[in[2]],
                       d = kSymbolValue[in[3]];
    if (((a | b | c | d) & kInvalid) != 0) {
      for (std::size_t i = q * 4;; ++i) {
        if ((value_at(text, i) & kInvalid) != 0) return std::unexpected(invalid_character(text, i));
      }
    }
    const std::uint32_t v = (std::uint32_t{a} << 18) | (std::uint32_t{b} << 12) | (std::uint32_t{c} << 6) | d;
    o[0] = static_cast<std::uint8_t>(v >> 16);
    o[1] = static_cast<std::uint8_t>(v >> 8);
    o[2] = static_cast<std::uint8_t>(v);
  }

  // The tail: one to four characters (none for the empty text).
  const std::size_t start = full * 4;
  const std::size_t tail = length - start;
  if (tail == 0) {
    out.clear();
    return out;
  }
  // Characters before the padding, then exactly the padding that completes the quantum.
  std::size_t symbols = 0;
  while (symbols < tail && (value_at(text, start + symbols) & kInvalid) == 0) ++symbols;
  for (std::size_t i = start + symbols; i < length; ++i) {
    if (text[i] == '=') continue;
    // A symbol after the padding means the padding came too early.
    if ((value_at(text, i) & kInvalid) == 0) return std::unexpected(invalid_character(text, start + symbols));
    return std::unexpected(invalid_character(text, i));
  }
  // A quantum needs two symbols before any padding.
  if (symbols < 2 && symbols < tail) {
    return std::unexpected(messages::misplaced_padding(start + symbols));
  }
  if (tail != 4) {
    return std::unexpected(messages::length_not_multiple_of_4(length, symbols == tail));
  }

  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = (v << 6) | (i < symbols ? value_at(text, start + i) : 0);
  const std::size_t bytes = symbols - 1;  // 2 symbols give 1 byte, 3 give 2, 4 give 3
  const std::uint32_t unused = bytes == 1 ? 0xFFFF : bytes == 2 ? 0xFF : 0;
  if ((v & unused) != 0) {
    return std::unexpected(messages::nonzero_trailing_bits(start + symbols - 1));
  }
  o[0] = static_cast<std::uint8_t>(v >> 16);
  o[1] = static_cast<std::uint8_t>(v >> 8);
  o[2] = static_cast<std::uint8_t>(v);
  out.resize(full * 3 + bytes);
  return out;
}

}  // namespace corvela::peripherals

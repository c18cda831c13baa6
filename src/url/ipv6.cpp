/*
 * Turns IPv6 text into eight 16-bit pieces and back. The parser keeps a read position and the
 * index of the next piece to fill. It only notes where a "::" stood, and moves the pieces after it
 * to the end once the text is used up. The serializer first finds the zero run to shorten, then
 * writes the pieces from left to right.
 */
#include "url/ipv6.h"

#include <cstddef>
#include <utility>

namespace corvela::url {
namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Follows the IPv6 parser of https://url.spec.whatwg.org/#concept-ipv6-parser step by step.
std::optional<Ipv6Address> parse_ipv6(std::string_view input) {
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  const std::size_t size = input.size();
  const auto at = [&](std::size_t i) { return i < size ? input[i] : '\0'; };
  const auto eof = [&] { return pointer >= size; };

  if (at(pointer) == ':' && !eof()) {
    // An address may start with "::" but not with a single colon, so ":1" fails.
    if (at(pointer + 1) != ':' || pointer + 1 >= size) return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (!eof()) {
    // Checked before a piece is stored, so a ninth piece fails here instead of being written past
    // the array.
    if (piece_index == 8) return std::nullopt;
    if (input[pointer] == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    // Four digits at most keep value within 16 bits; a fifth is neither ':' nor the end and fails
    // below.
    while (length < 4 && !eof() && hex_value(input[pointer]) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_value(input[pointer]));
      ++pointer;
      ++length;
    }
    if (!eof() && input[pointer] == '.') {
      // An embedded IPv4 address fills the last two pieces.
      if (length == 0) return std::nullopt;
      // The digits were read as hexadecimal. Going back lets them be read again as decimal, so
      // "12." gives 12 and not 0x12.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (!eof()) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (input[pointer] == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (eof() || !is_digit(input[pointer])) return std::nullopt;
        while (!eof() && is_digit(input[pointer])) {
          const auto number = static_cast<unsigned>(input[pointer] - '0');
          // A leading zero is refused: in "01" the stored 0 makes the second digit fail, while "0"
          // alone passes.
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two numbers share a piece: for "127.0" it holds 127 first, then 127 * 0x100 + 0 =
        // 0x7F00.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (!eof() && input[pointer] == ':') {
      ++pointer;
      // A single trailing colon, as in "1:", promises a piece that does not come.
      if (eof()) return std::nullopt;
    } else if (!eof()) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress) {
    // "1::2" leaves 1, 0, 2 with compress 2 and piece_index 3, so one swap moves the 2 from index
    // 2 to index 7. Working from the last piece backwards keeps the order, and the zeros swapped
    // in fill the gap.
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const Ipv6Address& address) {
  // The first longest run of at least two zero pieces is compressed.
  std::size_t best_start = 8;
  // Starting at 1 rules out a lone zero piece, and the strict comparison below keeps the earlier
  // of two equal runs. If no run qualifies, best_start stays 8, which no index reaches.
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_start = i;
      best_length = j - i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(39);
  bool ignore0 = false;
  for (std::size_t i = 0; i < 8; ++i) {
    if (ignore0 && address[i] == 0) continue;
    ignore0 = false;
    if (i == best_start) {
      // The piece before the run has already written its own ':', so one more completes the "::".
      // At index 0 there is no such piece.
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const unsigned piece = address[i];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const unsigned digit = (piece >> shift) & 0xF;
      // Leading zeros are dropped, but the last digit is written regardless, so a zero piece gives
      // "0".
      if (digit != 0 || started || shift == 0) {
        out += kHex[digit];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out;
}

}  // namespace corvela::url

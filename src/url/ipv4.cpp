#include "url/ipv4.h"

#include <cstddef>

namespace corvela::url {
namespace {

// Any value above this cannot be part of an address; longer digit runs saturate here instead
// of overflowing, so a thousand-digit part is refused in time linear in its length.
constexpr std::uint64_t kTooLarge = std::uint64_t{1} << 40;

// The IPv4 number parser: decimal, "0x"/"0X" hexadecimal, or octal after a leading "0".
// An empty part after the prefix ("0x") is zero.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  unsigned radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (const char c : input) {
    unsigned digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    if (digit >= radix) return std::nullopt;
    value = value * radix + digit;
    if (value > kTooLarge) value = kTooLarge;
  }
  return value;
}

}  // namespace

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  // One trailing dot is allowed ("1.2.3.4."); then at most four parts.
  if (!input.empty() && input.back() == '.' && input.size() > 1) input.remove_suffix(1);
  std::array<std::uint64_t, 4> numbers{};
  std::size_t count = 0;
  std::size_t start = 0;
  while (true) {
    if (count == 4) return std::nullopt;
    const std::size_t dot = input.find('.', start);
    const std::string_view part =
        input.substr(start, dot == std::string_view::npos ? input.size() - start : dot - start);
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers[count++] = *number;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t last = numbers[count - 1];
  if (last >= (std::uint64_t{1} << (8 * (5 - count)))) return std::nullopt;
  std::uint64_t address = last;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

bool ends_in_a_number(std::string_view input) {
  // Only the last part (before an optional trailing dot) matters.
  if (!input.empty() && input.back() == '.') {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (!last.empty()) {
    bool digits_only = true;
    for (const char c : last) {
      if (c < '0' || c > '9') {
        digits_only = false;
        break;
      }
    }
    if (digits_only) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::string serialize_ipv4(std::uint32_t address) {
  std::string out;
  out.reserve(15);
  for (int shift = 24; shift >= 0; shift -= 8) {
    const unsigned octet = (address >> shift) & 0xFF;
    if (octet >= 100) out += static_cast<char>('0' + octet / 100);
    if (octet >= 10) out += static_cast<char>('0' + octet / 10 % 10);
    out += static_cast<char>('0' + octet % 10);
    if (shift > 0) out += '.';
  }
  return out;
}

std::optional<std::array<std::uint8_t, 4>> parse_ipv4_strict(std::string_view input) {
  std::array<std::uint8_t, 4> octets{};
  std::size_t index = 0;
  std::size_t pos = 0;
  while (true) {
    if (index == 4) return std::nullopt;
    std::size_t end = pos;
    unsigned value = 0;
    while (end < input.size() && input[end] >= '0' && input[end] <= '9' && end - pos < 4) {
      value = value * 10 + static_cast<unsigned>(input[end] - '0');
      ++end;
    }
    const std::size_t length = end - pos;
    if (length == 0 || length > 3 || value > 255 || (length > 1 && input[pos] == '0')) {
      return std::nullopt;
    }
    octets[index++] = static_cast<std::uint8_t>(value);
    if (end == input.size()) break;
    if (input[end] != '.') return std::nullopt;
    pos = end + 1;
  }
  if (index != 4) return std::nullopt;
  return octets;
}

}  // namespace corvela::url

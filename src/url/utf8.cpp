#include "url/utf8.h"

#include <cstddef>

namespace corvela::url {
namespace {

// Length of the valid sequence starting at input[i], or 0 when the bytes there are not one.
// The bounds on the second byte exclude overlong forms, surrogates and values above U+10FFFF,
// so an invalid prefix ends exactly where the Encoding Standard's decoder gives up.
std::size_t valid_sequence_length(std::string_view input, std::size_t i, std::size_t* consumed) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(input[k]); };
  const unsigned char lead = byte(i);
  std::size_t needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (lead < 0x80) {
    *consumed = 1;
    return 1;
  }
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    if (lead == 0xE0) lower = 0xA0;
    if (lead == 0xED) upper = 0x9F;
    needed = 2;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;
    needed = 3;
  } else {
    *consumed = 1;
    return 0;
  }
  std::size_t k = 1;
  for (; k <= needed; ++k) {
    if (i + k >= input.size()) break;
    const unsigned char c = byte(i + k);
    if (c < lower || c > upper) break;
    lower = 0x80;
    upper = 0xBF;
  }
  // The bytes that belonged to the broken sequence are consumed; the byte that broke it is
  // read again as the start of the next one.
  *consumed = k;
  return k == needed + 1 ? k : 0;
}

}  // namespace

bool is_valid_utf8(std::string_view input) {
  std::size_t i = 0;
  while (i < input.size()) {
    // Plain ASCII is by far the common case in URLs.
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t consumed = 0;
    if (valid_sequence_length(input, i, &consumed) == 0) return false;
    i += consumed;
  }
  return true;
}

std::string to_valid_utf8(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  std::size_t i = 0;
  while (i < input.size()) {
    std::size_t consumed = 0;
    if (valid_sequence_length(input, i, &consumed) == 0) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(input.substr(i, consumed));
    }
    i += consumed;
  }
  return out;
}

}  // namespace corvela::url

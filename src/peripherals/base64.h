#pragma once
// Strict Base64 decoding (RFC 4648 section 4, https://www.rfc-editor.org/rfc/rfc4648#section-4): the
// standard alphabet only, padded to a multiple of four characters with exactly the padding the data needs,
// the unused bits of the last character zero, no white space or line breaks anywhere. A text has one
// decoding or none, so a page cannot smuggle bytes past the check in an unusual spelling.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::peripherals {

// The decoded bytes, or a Spanish description of the first fault (what it is and its position, counted
// from 0 in bytes).
std::expected<std::vector<std::uint8_t>, std::string> decode_base64(std::string_view text);

}  // namespace corvela::peripherals

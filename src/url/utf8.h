// UTF-8 as the Encoding Standard decodes it: each invalid sequence reads as one U+FFFD
// (https://encoding.spec.whatwg.org/#utf-8-decoder), the way browsers treat bad bytes in URLs.
#pragma once

#include <string>
#include <string_view>

namespace corvela::url {

bool is_valid_utf8(std::string_view input);

// `input` with every invalid sequence replaced by U+FFFD (EF BF BD); valid input is returned as it is.
std::string to_valid_utf8(std::string_view input);

}  // namespace corvela::url

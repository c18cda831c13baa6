// Percent-encoding and -decoding with the encode sets of the WHATWG URL Standard
// (https://url.spec.whatwg.org/#percent-encoded-bytes).
#pragma once

#include <string>
#include <string_view>

namespace corvela::url {

enum class EncodeSet {
  C0Control,       // C0 controls and every byte above 0x7E
  Fragment,        // C0Control + space " < > `
  Query,           // C0Control + space " # < >
  SpecialQuery,    // Query + '
  Path,            // Query + ? ^ ` { }
  Userinfo,        // Path + / : ; = @ [ \ ] |
  Component,       // Userinfo + $ % & + ,
  FormUrlencoded,  // Component + ! ' ( ) ~
};

bool in_encode_set(unsigned char c, EncodeSet set);

// UTF-8 percent-encodes `input` and appends it to `out`. Invalid UTF-8 is first read as U+FFFD.
void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set);
std::string percent_encode(std::string_view input, EncodeSet set);

// Percent-decodes bytes: "%41" becomes "A"; a "%" not followed by two hex digits stays as it is.
std::string percent_decode(std::string_view input);

}  // namespace corvela::url

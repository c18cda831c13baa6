// The tokenizer of the WHATWG URL Pattern Standard (https://urlpattern.spec.whatwg.org/#tokenizing).
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::url::pattern {

enum class TokenType {
  Open,    // "{"
  Close,   // "}"
  Regexp,  // "(...)": the value is the text between the parentheses
  Name,    // ":name": the value is the name
  Char,
  EscapedChar,    // "\x": the value is the escaped code point
  OtherModifier,  // "?" or "+"
  Asterisk,       // "*"
  End,
  InvalidChar,  // only under the lenient policy
};

enum class TokenizePolicy { Strict, Lenient };

struct Token {
  TokenType type = TokenType::InvalidChar;
  std::size_t index = 0;  // position of the token's first code point in the input
  std::u32string value;
};

// Strict: a tokenizing error is a failure (the message says what and where). Lenient: the
// offending code point becomes an InvalidChar token, as the constructor string parser needs.
std::expected<std::vector<Token>, std::string> tokenize(std::u32string_view input, TokenizePolicy policy);

}  // namespace corvela::url::pattern

// Code point helpers for the URL pattern matcher. The WHATWG URL Pattern Standard
// (https://urlpattern.spec.whatwg.org/) works on code points, so patterns are held as UTF-32 inside
// the matcher; everything at its edges is UTF-8, decoded and encoded by text/utf8.h.
#pragma once

#include <string>
#include <string_view>

namespace corvela::url::pattern {

inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

// Whether `c` may start (first) or continue a group name: ID_Start / ID_Continue, "$", "_",
// ZWNJ and ZWJ.
bool is_valid_name_code_point(char32_t c, bool first);

// Unicode simple case folding, the comparison the regular expressions of the standard use with
// ignore case.
char32_t simple_case_fold(char32_t c);
std::u32string simple_case_fold(std::u32string_view text);

constexpr bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }
constexpr bool is_ascii_hex_digit(char32_t c) {
  return is_ascii_digit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
constexpr bool is_ascii(char32_t c) { return c < 0x80; }

}  // namespace corvela::url::pattern

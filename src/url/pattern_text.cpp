/*
 * Classifies and folds single code points, settling a few ASCII cases directly and asking ICU for
 * the rest; the string overload folds one for one, so lengths and positions stay the same.
 */
#include "url/pattern_text.h"

#include <unicode/uchar.h>

namespace corvela::url::pattern {

bool is_valid_name_code_point(char32_t c, bool first) {
  if (c == U'$' || c == U'_') return true;
  // Checked before the cast, as a huge char32_t would turn negative in UChar32.
  if (c > kMaxCodePoint) return false;
  const auto cp = static_cast<UChar32>(c);
  if (first) return u_hasBinaryProperty(cp, UCHAR_ID_START) != 0;
  if (c == 0x200C || c == 0x200D) return true;
  return u_hasBinaryProperty(cp, UCHAR_ID_CONTINUE) != 0;
}

char32_t simple_case_fold(char32_t c) {
  if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
  if (c > kMaxCodePoint) return c;
  return static_cast<char32_t>(u_foldCase(static_cast<UChar32>(c), U_FOLD_CASE_DEFAULT));
}

std::u32string simple_case_fold(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out) c = simple_case_fold(c);
  return out;
}

}  // namespace corvela::url::pattern

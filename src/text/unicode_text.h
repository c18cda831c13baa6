#pragma once
// Unicode text helpers shared by the commands: White_Space trimming, full upper-casing and UTF-16
// conversions. All texts are UTF-8 (text/utf8.h decodes it).

#include <string>
#include <string_view>

namespace corvela::text {

// Whether the code point has the Unicode White_Space property (tab, LF, VT, FF, CR, space, NEL, no-break
// space, the other Unicode spaces, line and paragraph separators).
bool is_white_space(char32_t code_point);

// The text without the White_Space characters at both ends; a view into `text`. A byte that does not
// start a valid UTF-8 sequence is not white space and stops the trimming.
std::string_view trim_white_space(std::string_view text);

// The text upper-cased by the Unicode rules with no language-specific tailoring (so "ß" becomes "SS" and
// "i" becomes "I" whatever the machine's locale). Invalid UTF-8 sequences come back as U+FFFD.
std::string to_upper(std::string_view text);

// UTF-8 to UTF-16 and back, each invalid sequence (or unpaired surrogate) replaced by U+FFFD.
std::u16string utf16_from_utf8(std::string_view text);
std::string utf8_from_utf16(std::u16string_view text);

}  // namespace corvela::text

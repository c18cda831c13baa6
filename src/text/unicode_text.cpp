#include "text/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "text/utf8.h"

namespace corvela::text {

namespace {

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<std::uint8_t>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace

bool is_white_space(char32_t code_point) { return u_isUWhiteSpace(static_cast<UChar32>(code_point)) != 0; }

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Sequence sequence = decode_utf8(text, begin);
    if (!sequence.valid || !is_white_space(sequence.code_point)) break;
    begin += sequence.length;
  }
  // Forward again from `begin`, remembering where the last character that is not white space ends.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    const Utf8Sequence sequence = decode_utf8(text, i);
    i += sequence.length;
    if (!sequence.valid || !is_white_space(sequence.code_point)) end = i;
  }
  return text.substr(begin, end - begin);
}

std::string to_upper(std::string_view text) {
  if (is_ascii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }
  const std::string valid = utf8_lossy(text);
  std::string out;
  out.reserve(valid.size());
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale: no Turkish dotted I or other tailoring, whatever the machine is set to.
  icu::CaseMap::utf8ToUpper("", 0, icu::StringPiece(valid.data(), static_cast<std::int32_t>(valid.size())), sink,
                            nullptr, status);
  if (U_FAILURE(status)) return valid;
  return out;
}

std::u16string utf16_from_utf8(std::string_view text) {
  std::u16string out(text.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strFromUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, text.data(),
                       static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
  return out;
}

std::string utf8_from_utf16(std::u16string_view text) {
  std::string out(text.size() * 3, '\0');  // at most three UTF-8 bytes per UTF-16 unit
  std::int32_t length = 0;
  UErrorCode status = U_ZERO_ERROR;
  u_strToUTF8WithSub(out.data(), static_cast<std::int32_t>(out.size()), &length, text.data(),
                     static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
  out.resize(U_FAILURE(status) ? 0 : static_cast<std::size_t>(length));
  return out;
}

}  // namespace corvela::text

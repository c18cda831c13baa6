#include "text/unicode_text.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/stringpiece.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace corvela::text {

namespace {

constexpr char32_t kInvalid = 0xFFFFFFFF;
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Decodes the sequence at the start of `s` (not empty). Sets `length` to the bytes it spans; for an invalid
// sequence answers kInvalid and spans its maximal ill-formed subpart (at least one byte), as the Unicode
// Standard recommends and browsers do.
char32_t decode_one(std::string_view s, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
  const std::uint8_t lead = byte(0);
  length = 1;
  if (lead < 0x80) return lead;
  std::size_t needed = 0;
  std::uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  char32_t cp = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    needed = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    needed = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    needed = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return kInvalid;
  }
  for (std::size_t i = 1; i <= needed; ++i) {
    if (i >= s.size()) return kInvalid;
    const std::uint8_t b = byte(i);
    if (b < low || b > high) return kInvalid;
    low = 0x80;
    high = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
    length = i + 1;
  }
  return cp;
}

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
    std::size_t length = 0;
    const char32_t cp = decode_one(text.substr(begin), length);
    if (cp == kInvalid || !is_white_space(cp)) break;
    begin += length;
  }
  // Forward again from `begin`, remembering where the last character that is not white space ends.
  std::size_t end = begin;
  for (std::size_t i = begin; i < text.size();) {
    std::size_t length = 0;
    const char32_t cp = decode_one(text.substr(i), length);
    i += length;
    if (cp == kInvalid || !is_white_space(cp)) end = i;
  }
  return text.substr(begin, end - begin);
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    std::size_t length = 0;
    const char32_t cp = decode_one(bytes.substr(i), length);
    if (cp == kInvalid) {
      out += kReplacement;
    } else {
      out.append(bytes.substr(i, length));
    }
    i += length;
  }
  return out;
}

std::string utf8_lossy(std::span<const std::uint8_t> bytes) {
  return utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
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

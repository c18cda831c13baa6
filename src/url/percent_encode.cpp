/*
 * Encodes and decodes percent escapes byte by byte. Encoding looks each byte up in a table built
 * at compile time for the chosen set, after input that isn't valid UTF-8 has been repaired;
 * decoding uses no set and doesn't check that the bytes it produces are UTF-8.
 */
#include "url/percent_encode.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/utf8.h"

namespace corvela::url {
namespace {

// Must match the number of EncodeSet enumerators, whose values index the tables.
constexpr std::size_t kSetCount = 8;

// One 256-entry table per encode set; each set is the previous one plus a few bytes, as the
// URL Standard defines them.
struct EncodeTables {
  std::array<std::array<bool, 256>, kSetCount> in_set{};
};

// The order of the steps matters: set keeps growing, and each store takes a snapshot of it.
constexpr EncodeTables make_tables() {
  EncodeTables t{};
  std::array<bool, 256> set{};
  for (int c = 0; c < 256; ++c) set[c] = c < 0x20 || c > 0x7E;
  const auto add = [&set](std::string_view bytes) {
    for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
  };
  t.in_set[static_cast<std::size_t>(EncodeSet::C0Control)] = set;

  // Built on a copy because Query doesn't contain the backtick that Fragment adds.
  std::array<bool, 256> fragment = set;
  for (const char c : std::string_view(" \"<>`")) fragment[static_cast<unsigned char>(c)] = true;
  t.in_set[static_cast<std::size_t>(EncodeSet::Fragment)] = fragment;

  add(" \"#<>");
  t.in_set[static_cast<std::size_t>(EncodeSet::Query)] = set;

  // Also a copy, so that the apostrophe doesn't leak into Path, Userinfo and Component.
  std::array<bool, 256> special_query = set;
  special_query[static_cast<unsigned char>('\'')] = true;
  t.in_set[static_cast<std::size_t>(EncodeSet::SpecialQuery)] = special_query;

  add("?^`{}");
  t.in_set[static_cast<std::size_t>(EncodeSet::Path)] = set;
  add("/:;=@[\\]|");
  t.in_set[static_cast<std::size_t>(EncodeSet::Userinfo)] = set;
  add("$%&+,");
  t.in_set[static_cast<std::size_t>(EncodeSet::Component)] = set;
  add("!'()~");
  t.in_set[static_cast<std::size_t>(EncodeSet::FormUrlencoded)] = set;
  return t;
}

constexpr EncodeTables kTables = make_tables();

constexpr char kHex[] = "0123456789ABCDEF";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Bytes 0xC3 0xA9 become "%C3%A9". A "%" is encoded only if the set holds it: "%41" stays as it is
// under Path but becomes "%2541" under Component.
void append_encoded_valid(std::string& out, std::string_view input, const std::array<bool, 256>& set) {
  for (const char ch : input) {
    // Without the cast, bytes above 0x7F could be negative indexes where char is signed.
    const auto c = static_cast<unsigned char>(ch);
    if (set[c]) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    } else {
      out += ch;
    }
  }
}

}  // namespace

bool in_encode_set(unsigned char c, EncodeSet set) { return kTables.in_set[static_cast<std::size_t>(set)][c]; }

void append_percent_encoded(std::string& out, std::string_view input, EncodeSet set) {
  const auto& table = kTables.in_set[static_cast<std::size_t>(set)];
  if (text::is_valid_utf8(input)) {
    append_encoded_valid(out, input, table);
  } else {
    append_encoded_valid(out, text::utf8_lossy(input), table);
  }
}

std::string percent_encode(std::string_view input, EncodeSet set) {
  std::string out;
  out.reserve(input.size());
  append_percent_encoded(out, input, set);
  return out;
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // Both digits must lie inside the input, so a trailing "%4" is copied as it stands.
    if (input[i] == '%' && i + 2 < input.size()) {
      const int high = hex_value(input[i + 1]);
      const int low = hex_value(input[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        // Skips the digits, so decoding is a single pass: "%2541" gives "%41", not "A".
        i += 2;
        continue;
      }
    }
    out += input[i];
  }
  return out;
}

}  // namespace corvela::url

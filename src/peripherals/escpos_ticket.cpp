#include "peripherals/escpos_ticket.h"

#include "text/utf8.h"

namespace corvela::peripherals {

namespace {

// Folding of U+00C0..U+00FF (the 0xC3 0x80..0xBF sequences); a space for the letters that keep no
// ASCII form here (Ã Å Æ Ç Õ Ø Ý ß ...).
constexpr std::array<char, 64> make_fold_table() {
  std::array<char, 64> t{};
  for (auto& c : t) c = ' ';
  auto set = [&t](char32_t cp, char c) { t[cp - 0xC0] = c; };
  for (char32_t cp : {0xC0, 0xC1, 0xC2, 0xC4}) set(cp, 'A');
  for (char32_t cp = 0xC8; cp <= 0xCB; ++cp) set(cp, 'E');
  for (char32_t cp = 0xCC; cp <= 0xCF; ++cp) set(cp, 'I');
  set(0xD1, 'N');
  for (char32_t cp : {0xD2, 0xD3, 0xD4, 0xD6}) set(cp, 'O');
  for (char32_t cp = 0xD9; cp <= 0xDC; ++cp) set(cp, 'U');
  for (char32_t cp : {0xE0, 0xE1, 0xE2, 0xE4}) set(cp, 'a');
  for (char32_t cp = 0xE8; cp <= 0xEB; ++cp) set(cp, 'e');
  for (char32_t cp = 0xEC; cp <= 0xEF; ++cp) set(cp, 'i');
  set(0xF1, 'n');
  for (char32_t cp : {0xF2, 0xF3, 0xF4, 0xF6}) set(cp, 'o');
  for (char32_t cp = 0xF9; cp <= 0xFC; ++cp) set(cp, 'u');
  return t;
}

constexpr std::array<char, 64> kFold = make_fold_table();

}  // namespace

void append_sanitized_ticket_text(std::string_view text, std::vector<std::uint8_t>& out) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      const bool kept = (b >= 0x20 && b <= 0x7E) || b == '\n' || b == '\r';
      out.push_back(kept ? b : static_cast<std::uint8_t>(' '));
      ++i;
      continue;
    }
    const text::Utf8Sequence sequence = text::decode_utf8(text, i);
    if (!sequence.valid) {
      // Not UTF-8: each byte folds to one space (the bytes after the first are continuation bytes,
      // none of which starts a character).
      out.insert(out.end(), sequence.length, static_cast<std::uint8_t>(' '));
    } else if (sequence.code_point >= 0xC0 && sequence.code_point <= 0xFF) {
      out.push_back(static_cast<std::uint8_t>(kFold[sequence.code_point - 0xC0]));
    } else {
      out.push_back(static_cast<std::uint8_t>(' '));
    }
    i += sequence.length;
  }
}

std::vector<std::uint8_t> sanitize_ticket_text(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size());
  append_sanitized_ticket_text(text, out);
  return out;
}

std::vector<std::uint8_t> build_text_ticket(std::string_view text, bool open_drawer) {
  static constexpr std::uint8_t kHead[] = {0x1B, 0x40, 0x1B, 0x61, 0x00};
  static constexpr std::uint8_t kTail[] = {0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00};
  std::vector<std::uint8_t> ticket(std::begin(kHead), std::end(kHead));
  ticket.reserve(sizeof kHead + text.size() + sizeof kTail + (open_drawer ? CASH_DRAWER_PULSE.size() : 0));
  append_sanitized_ticket_text(text, ticket);
  ticket.insert(ticket.end(), std::begin(kTail), std::end(kTail));
  if (open_drawer) ticket.insert(ticket.end(), CASH_DRAWER_PULSE.begin(), CASH_DRAWER_PULSE.end());
  return ticket;
}

}  // namespace corvela::peripherals

// Ticket folding: compared with a plain reading of the rule (one output byte per character, printable
// ASCII, LF and CR kept, western accented letters and Ñ without accents, anything else a space; a byte that
// does not begin a well-formed UTF-8 sequence is one character), and the ticket's fixed frame around it.

#include <vector>

#include "fuzz_check.h"
#include "peripherals/escpos_ticket.h"

using namespace corvela;

namespace {

// U+00C0 to U+00FF, one character each.
constexpr std::string_view kLatin1Folded = "AAA A   EEEEIIII NOOO O  UUUU   aaa a   eeeeiiii nooo o  uuuu   ";
static_assert(kLatin1Folded.size() == 64);

// The scalar value and length of the well-formed sequence at text[i] (Unicode Table 3-7), or length 0.
std::size_t well_formed(std::string_view text, std::size_t i, char32_t& value) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char b0 = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) low = 0xA0;
    if (b0 == 0xED) high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) low = 0x90;
    if (b0 == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() - i < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    const unsigned char b = byte(k);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return 0;
    value = value << 6 | (b & 0x3F);
  }
  return length;
}

std::vector<std::uint8_t> folded(std::string_view text) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t value = 0;
    const std::size_t length = b < 0x80 ? 1 : well_formed(text, i, value);
    if (b < 0x80) {
      out.push_back((b >= 0x20 && b <= 0x7E) || b == '\n' || b == '\r' ? b : ' ');
    } else if (length > 0 && value >= 0xC0 && value <= 0xFF) {
      out.push_back(static_cast<std::uint8_t>(kLatin1Folded[value - 0xC0]));
    } else {
      out.push_back(' ');
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const std::vector<std::uint8_t> expected = folded(text);
  FUZZ_CHECK(peripherals::sanitize_ticket_text(text) == expected, "%s folds otherwise", fuzz::escaped(text).c_str());

  const bool drawer = size % 2 == 1;
  const std::vector<std::uint8_t> ticket = peripherals::build_text_ticket(text, drawer);
  std::vector<std::uint8_t> framed{0x1B, 0x40, 0x1B, 0x61, 0x00};
  framed.insert(framed.end(), expected.begin(), expected.end());
  framed.insert(framed.end(), {0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00});
  if (drawer) framed.insert(framed.end(), peripherals::CASH_DRAWER_PULSE.begin(), peripherals::CASH_DRAWER_PULSE.end());
  FUZZ_CHECK(ticket == framed, "ticket of %s is framed otherwise", fuzz::escaped(text).c_str());
  return 0;
}

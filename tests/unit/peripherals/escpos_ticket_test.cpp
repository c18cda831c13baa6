/*
 * Checks how ticket text is reduced to single bytes and how build_text_ticket wraps the result in
 * printer commands. The folding tests go through sanitize_ticket_text and pin one output byte for
 * each character, or for each byte that is not valid UTF-8. The frame test then compares whole
 * tickets byte by byte, with and without the drawer pulse, and shows that the text inside has been
 * folded.
 */
#include "peripherals/escpos_ticket.h"

#include <gtest/gtest.h>

#include <string>

namespace corvela::peripherals {
namespace {

// Turns the bytes into a string so that the results compare directly with literals.
std::string folded(std::string_view text) {
  auto bytes = sanitize_ticket_text(text);
  return std::string(bytes.begin(), bytes.end());
}

TEST(TicketFolding, Table) {
  struct Case {
    const char* input;
    const char* output;
  } cases[] = {
      {"Año", "Ano"},
      {"PIÑA", "PINA"},
      {"Pingüino", "Pinguino"},
      {"¿Café?", " Cafe?"},
      {"São", "S o"},
      {"Façade", "Fa ade"},
      {"\t€", "  "},
      {"A\r\nB", "A\r\nB"},
      {"ÀÁÂÄ ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÖ ÙÚÛÜ", "AAAA EEEE IIII N OOOO UUUU"},
      {"àáâä èéêë ìíîï ñ òóôö ùúûü", "aaaa eeee iiii n oooo uuuu"},
      {"ÃÕãõÅåÆæÇçØøÝýÿß¡°", "                  "},
      {"x\x7Fy\x01z", "x y z"},
      {"a😀b", "a b"},  // beyond the Basic Multilingual Plane: one space
      {"日本", "  "},
      {"~ !", "~ !"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(folded(c.input), c.output) << c.input;
}

TEST(TicketFolding, OneByteForEachCharacter) {
  const std::string text = "Ñandú ¿qué? € 😀\n";
  // 16 characters whatever the length of their UTF-8 forms.
  EXPECT_EQ(sanitize_ticket_text(text).size(), 16u);
  // Folding cannot lengthen the text, since each character takes at least one byte of UTF-8.
  EXPECT_LE(sanitize_ticket_text(text).size(), text.size());
}

TEST(TicketFolding, BytesThatAreNotUtf8BecomeSpaces) {
  EXPECT_EQ(folded("a\xC3"), "a ");  // truncated sequence
  EXPECT_EQ(folded("\xFF\xFE"), "  ");
  EXPECT_EQ(folded("\xC0\xAF"), "  ");       // overlong slash
  EXPECT_EQ(folded("\xED\xA0\x80"), "   ");  // surrogate
  // A broken sequence of several bytes is still one space per byte.
  EXPECT_EQ(folded("\xE2\x82x"), "  x");
  EXPECT_EQ(folded("\xF0\x9F\x98"), "   ");
  EXPECT_EQ(folded("\xF0\x9F\x98\x80\xF0\x9F"), "   ");  // an emoji, then two bytes of another
}

TEST(TextTicket, Frame) {
  // Initialize (2 bytes), align left (3), four line feeds, then feed and cut (4): 13 bytes.
  const std::vector<std::uint8_t> empty{0x1B, 0x40, 0x1B, 0x61, 0x00, 0x0A, 0x0A, 0x0A, 0x0A, 0x1D, 0x56, 0x42, 0x00};
  EXPECT_EQ(build_text_ticket("", false), empty);

  std::vector<std::uint8_t> with_pulse = empty;
  // The pulses come after the cut, one of 5 bytes for each of the two drawer pins, so 13 + 10 =
  // 23.
  with_pulse.insert(with_pulse.end(), {0x1B, 0x70, 0x00, 0x19, 0xFA, 0x1B, 0x70, 0x01, 0x19, 0xFA});
  EXPECT_EQ(build_text_ticket("", true), with_pulse);
  EXPECT_EQ(with_pulse.size(), 23u);

  auto ticket = build_text_ticket("Año\n", false);
  ASSERT_EQ(ticket.size(), 13u + 4u);
  // The text starts after the 5 bytes of initialization and alignment. "Año\n" is 5 bytes of UTF-8
  // but takes 4 here.
  EXPECT_EQ(std::string(ticket.begin() + 5, ticket.begin() + 9), "Ano\n");
}

}  // namespace
}  // namespace corvela::peripherals

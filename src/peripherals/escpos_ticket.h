#pragma once
// ESC/POS text tickets: a fixed frame around the text folded to 7-bit ASCII, since the printers are driven
// without any code-page selection.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace corvela::peripherals {

// ESC p 0 25 250, then ESC p 1 25 250: kick pin 2, then pin 5 (50 ms on, 500 ms off).
inline constexpr std::array<std::uint8_t, 10> CASH_DRAWER_PULSE{0x1B, 0x70, 0x00, 0x19, 0xFA,
                                                                0x1B, 0x70, 0x01, 0x19, 0xFA};

// ESC @, ESC a 0, the folded text, four line feeds, GS V 66 0, and the drawer pulse when asked.
std::vector<std::uint8_t> build_text_ticket(std::string_view text, bool open_drawer);

// One output byte per character (Unicode scalar value) of the UTF-8 input: printable ASCII, LF and CR kept,
// western accented vowels and Ñ without their accents, every other character a space. A byte that does not
// begin a well-formed UTF-8 sequence counts as one character.
std::vector<std::uint8_t> sanitize_ticket_text(std::string_view text);
void append_sanitized_ticket_text(std::string_view text, std::vector<std::uint8_t>& out);

}  // namespace corvela::peripherals

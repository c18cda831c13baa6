#pragma once
// A RAW job through the system print spooler: the ESC/POS bytes reach the printer's port unchanged.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/spooler.h"

namespace corvela::peripherals {

inline constexpr std::u16string_view kTicketDocumentName = u"Corvela Up+ Ticket";

// Prints the bytes as one RAW job on the named printer (trimmed of Unicode white space), or on the
// default printer when the name is absent or blank. Answers the name of the printer used.
std::expected<std::string, std::string> print_raw_spooler(const std::optional<std::string>& printer_name,
                                                          std::span<const std::uint8_t> bytes,
                                                          platform::Spooler& spooler = platform::system_spooler());

// Spooler texts are UTF-16; ours are UTF-8. Unpaired surrogates and invalid UTF-8 become U+FFFD.
std::u16string to_spooler_text(std::string_view text);
std::string from_spooler_text(std::u16string_view text);

}  // namespace corvela::peripherals

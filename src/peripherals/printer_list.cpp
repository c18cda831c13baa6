/*
 * Asks the spooler for its local and connected printers in two calls, one to learn the buffer size
 * and one to fill it, then cleans the names through an ordered set that sorts them and removes
 * repeats.
 */
#include "peripherals/printer_list.h"

#include <set>

#include "peripherals/messages.h"
#include "peripherals/spooler_transport.h"
#include "text/unicode_text.h"

namespace corvela::peripherals {

std::expected<std::vector<std::string>, std::string> list_system_printers(platform::Spooler& spooler) {
  constexpr std::uint32_t flags = platform::kPrinterEnumLocal | platform::kPrinterEnumConnections;
  constexpr std::uint32_t level = 4;
  constexpr std::size_t record = sizeof(platform::PrinterInfo4);

  std::uint32_t needed = 0;
  std::uint32_t returned = 0;
  if (!spooler.enum_printers(flags, level, nullptr, 0, &needed, &returned)) {
    const std::uint32_t error = spooler.last_error();
    if (error != platform::kErrorInsufficientBuffer && needed != 0) {
      return std::unexpected(messages::cannot_size_printer_list(error));
    }
  }
  if (needed == 0) return std::vector<std::string>{};

  // Whole records, so the buffer is aligned for them and the texts after them.
  std::vector<platform::PrinterInfo4> records((needed + record - 1) / record);
  // The second call is told the rounded-up size: with 24-byte records and 100 bytes needed, five
  // records give 120 bytes.
  const auto size = static_cast<std::uint32_t>(records.size() * record);
  returned = 0;
  if (!spooler.enum_printers(flags, level, reinterpret_cast<std::byte*>(records.data()), size, &needed, &returned)) {
    return std::unexpected(messages::cannot_list_printers(spooler.last_error()));
  }

  std::set<std::string> names;  // std::string orders by bytes (char_traits compares as unsigned char)
  // The count reported by the spooler is capped so that the loop stays inside the buffer.
  const std::size_t count = std::min<std::size_t>(returned, records.size());
  for (std::size_t i = 0; i < count; ++i) {
    const char16_t* name = records[i].pPrinterName;
    if (name == nullptr || *name == u'\0') continue;
    std::string trimmed(text::trim_white_space(from_spooler_text(name)));
    // Trimming comes before the insert, so "A" and " A " end up as one name.
    if (!trimmed.empty()) names.insert(std::move(trimmed));
  }
  return std::vector<std::string>(names.begin(), names.end());
}

}  // namespace corvela::peripherals

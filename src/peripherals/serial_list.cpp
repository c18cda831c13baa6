/*
 * Lists the machine's serial ports as flat entries and writes such entries as JSON. Each port's
 * kind is a variant, which to_serial_port_entry reduces to a type word plus two optional texts;
 * the encoders then work on entries alone.
 */
#include "peripherals/serial_list.h"

#include <type_traits>
#include <variant>

#include "json/decode.h"
#include "peripherals/messages.h"

namespace corvela::peripherals {

namespace {

// An absent text becomes a bare null, so the key stays in the object; a present but empty one is
// still quoted.
std::string optional_text(const std::optional<std::string>& text) {
  return text ? json::quote(*text) : std::string("null");
}

}  // namespace

SerialPortEntry to_serial_port_entry(const platform::SerialPortInfo& port) {
  // Starts as "Serial" without texts, and a kind that no branch below names keeps these values.
  SerialPortEntry entry{port.name, "Serial", std::nullopt, std::nullopt};
  std::visit(
      [&](const auto& kind) {
        using Kind = std::decay_t<decltype(kind)>;
        // The test has to be made at compile time: the branch is instantiated only for the USB
        // type, so the other kinds need no manufacturer or product member.
        if constexpr (std::is_same_v<Kind, platform::UsbPortDetails>) {
          entry.portType = "USB";
          entry.manufacturer = kind.manufacturer;
          entry.product = kind.product;
        } else if constexpr (std::is_same_v<Kind, platform::PciPort>) {
          entry.portType = "PCI";
        } else if constexpr (std::is_same_v<Kind, platform::BluetoothPort>) {
          entry.portType = "Bluetooth";
        }
      },
      port.kind);
  return entry;
}

std::string encode_serial_port_entry(const SerialPortEntry& entry) {
  return "{\"name\":" + json::quote(entry.name) + ",\"portType\":" + json::quote(entry.portType) +
         ",\"manufacturer\":" + optional_text(entry.manufacturer) + ",\"product\":" + optional_text(entry.product) +
         "}";
}

std::string encode_serial_port_list(const std::vector<SerialPortEntry>& entries) {
  std::string out = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // The comma goes before every entry but the first, so an empty list gives "[]".
    if (i) out += ',';
    out += encode_serial_port_entry(entries[i]);
  }
  out += ']';
  return out;
}

std::expected<std::vector<SerialPortEntry>, std::string> list_serial_ports(platform::SerialPorts& ports) {
  auto listed = ports.list();
  if (!listed) return std::unexpected(messages::cannot_list_serial_ports(listed.error().description));
  std::vector<SerialPortEntry> entries;
  entries.reserve(listed->size());
  for (const auto& port : *listed) entries.push_back(to_serial_port_entry(port));
  return entries;
}

}  // namespace corvela::peripherals

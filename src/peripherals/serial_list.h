#pragma once
// list_serial_ports: the machine's serial ports with their kind, for choosing the scale's port.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "platform/serial.h"

namespace corvela::peripherals {

struct SerialPortEntry {
  std::string name;
  std::string portType;  // "USB", "PCI", "Bluetooth" or "Serial"
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;

  friend bool operator==(const SerialPortEntry&, const SerialPortEntry&) = default;
};

// Only a USB port carries its manufacturer and product texts; its ids and serial number are dropped.
SerialPortEntry to_serial_port_entry(const platform::SerialPortInfo& port);

// {"name":"/dev/ttyUSB0","portType":"USB","manufacturer":"FTDI","product":"FT232R USB UART"}
std::string encode_serial_port_entry(const SerialPortEntry& entry);

// The entries as one JSON array, in the order given.
std::string encode_serial_port_list(const std::vector<SerialPortEntry>& entries);

// In the order the serial-port layer lists them; rejects with
// "No se pudieron enumerar los puertos Serial/USB: {}" when the layer cannot list them.
std::expected<std::vector<SerialPortEntry>, std::string> list_serial_ports(
    platform::SerialPorts& ports = platform::system_serial_ports());

}  // namespace corvela::peripherals

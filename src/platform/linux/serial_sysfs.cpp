// The serial-port list on Linux, read from sysfs: every entry of <sysfs>/class/tty whose device link leads
// to real hardware, its kind from the bus that device sits on.
//
//   device on bus "usb-serial" (ttyUSB*) or "usb" (ttyACM*)  -> USB, with the texts of the USB device above it
//   device on bus "pci"                                        -> PCI
//   device on bus "bluetooth", or an rfcomm port               -> Bluetooth
//   any other bus (pnp, platform, serial-base, amba, ...)      -> unknown
//
// Left out: terminals with no device link (virtual consoles, ptmx, pseudo-terminals) and UART slots whose
// "type" reads 0 (the serial core's "no UART here": the built-in ttyS names that nothing stands behind).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "platform/linux/serial_linux.h"

namespace corvela::platform::linux_serial {

namespace {

namespace fs = std::filesystem;

fs::path root_from_environment(const char* variable, const char* fallback) {
  const char* value = std::getenv(variable);
  return fs::path(value && *value ? value : fallback);
}

// The first line of a small attribute file, without its line end; nothing when it cannot be read.
std::optional<std::string> read_attribute(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return std::nullopt;
  std::string line;
  std::getline(in, line);
  if (in.bad()) return std::nullopt;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

std::uint16_t parse_hex_id(const std::optional<std::string>& text) {
  if (!text) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text->c_str(), &end, 16);
  return value <= 0xFFFF ? static_cast<std::uint16_t>(value) : 0;
}

std::string bus_of(const fs::path& device) {
  std::error_code ec;
  const fs::path subsystem = fs::canonical(device / "subsystem", ec);
  return ec ? std::string() : subsystem.filename().string();
}

// The USB device (the folder with idVendor) at or above an interface or usb-serial folder.
SerialPortKind usb_kind(const fs::path& device, const fs::path& sysfs_root) {
  std::error_code ec;
  for (fs::path dir = device; !dir.empty() && dir != sysfs_root && dir != dir.parent_path(); dir = dir.parent_path()) {
    if (!fs::exists(dir / "idVendor", ec)) continue;
    UsbPortDetails usb;
    usb.vendor_id = parse_hex_id(read_attribute(dir / "idVendor"));
    usb.product_id = parse_hex_id(read_attribute(dir / "idProduct"));
    usb.serial_number = read_attribute(dir / "serial");
    usb.manufacturer = read_attribute(dir / "manufacturer");
    usb.product = read_attribute(dir / "product");
    return usb;
  }
  return UnknownPortKind{};
}

}  // namespace

std::expected<std::vector<SerialPortInfo>, SerialError> list_ports_from_sysfs() {
  const fs::path sysfs_root = root_from_environment("CORVELA_SYSFS_ROOT", "/sys");
  const fs::path dev_root = root_from_environment("CORVELA_DEV_ROOT", "/dev");
  std::error_code ec;
  fs::directory_iterator entries(sysfs_root / "class" / "tty", ec);
  if (ec) return std::unexpected(os_error(ec.value()));

  std::error_code canonical_root_ec;
  const fs::path canonical_root = fs::canonical(sysfs_root, canonical_root_ec);

  std::vector<SerialPortInfo> ports;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    if (ec) return std::unexpected(os_error(ec.value()));
    const fs::path tty = entries->path();
    const std::string name = tty.filename().string();
    SerialPortInfo port{(dev_root / name).string(), UnknownPortKind{}};
    if (name.starts_with("rfcomm")) {
      port.kind = BluetoothPort{};
      ports.push_back(std::move(port));
      continue;
    }
    std::error_code link_ec;
    const fs::path device = fs::canonical(tty / "device", link_ec);
    if (link_ec) continue;  // no hardware behind it
    if (read_attribute(tty / "type") == "0") continue;
    const std::string bus = bus_of(device);
    if (bus == "usb-serial" || bus == "usb") {
      port.kind = usb_kind(device, canonical_root);
    } else if (bus == "pci") {
      port.kind = PciPort{};
    } else if (bus == "bluetooth") {
      port.kind = BluetoothPort{};
    }
    ports.push_back(std::move(port));
  }
  std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return ports;
}

}  // namespace corvela::platform::linux_serial

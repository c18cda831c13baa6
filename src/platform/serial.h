#pragma once
// The program's serial-port layer: opening a port with fixed line settings, writing, flushing, reading with
// a time-out, and listing the ports with their kinds. One implementation per OS (linux/serial_*.cpp over
// termios and sysfs, windows/serial_*.cpp over the Win32 communications and SetupAPI calls); this header
// holds no OS type so that portable code can use it and tests can stand in for it.
//
// Error texts: an operating-system failure is the system's message followed by " (os error {n})", for
// example "No such file or directory (os error 2)"; a read that waits out its time-out is a time-out error
// of its own kind, never a read of zero bytes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace corvela::platform {

enum class SerialErrorKind : std::uint8_t {
  TimedOut,  // nothing arrived (or nothing could be sent) within the port's time-out
  System,    // the system refused the call
};

struct SerialError {
  SerialErrorKind kind = SerialErrorKind::System;
  std::string description;
};

// What a port is opened with. The line is always 8 data bits, no parity, 1 stop bit and no flow control,
// and the control lines (DTR, RTS) are left as the system has them.
struct SerialSettings {
  std::uint32_t baud_rate = 9600;
  std::chrono::milliseconds timeout{350};  // how long one read (or one wait to write) may take
};

// An open port; closed when released.
class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Sends every byte, waiting for room as needed.
  virtual std::expected<void, SerialError> write_all(std::span<const std::uint8_t> bytes) = 0;
  // Waits until the bytes written have left the port.
  virtual std::expected<void, SerialError> flush() = 0;
  // Answers at least one byte, at most buffer.size(); a time-out error when none came within the time-out;
  // a system error when the port failed or the line was hung up.
  virtual std::expected<std::size_t, SerialError> read(std::span<std::uint8_t> buffer) = 0;
};

// A USB serial adapter and what its device reports about itself.
struct UsbPortDetails {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::optional<std::string> serial_number;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;

  friend bool operator==(const UsbPortDetails&, const UsbPortDetails&) = default;
};
struct PciPort {
  friend bool operator==(const PciPort&, const PciPort&) = default;
};
struct BluetoothPort {
  friend bool operator==(const BluetoothPort&, const BluetoothPort&) = default;
};
struct UnknownPortKind {
  friend bool operator==(const UnknownPortKind&, const UnknownPortKind&) = default;
};
using SerialPortKind = std::variant<UsbPortDetails, PciPort, BluetoothPort, UnknownPortKind>;

struct SerialPortInfo {
  std::string name;  // what open() takes: "/dev/ttyUSB0", "COM3"
  SerialPortKind kind;

  friend bool operator==(const SerialPortInfo&, const SerialPortInfo&) = default;
};

// The serial ports of the machine.
class SerialPorts {
 public:
  virtual ~SerialPorts() = default;

  // Opens the port by name (on Linux a device path; only terminal devices open, anything else fails with
  // the system's text, so no other kind of file can be read through this call).
  virtual std::expected<std::unique_ptr<SerialPort>, SerialError> open(std::string_view name,
                                                                       const SerialSettings& settings) = 0;

  // The ports present, in the order of their names. Built-in ports that exist only as names, with no
  // hardware behind them, are left out.
  virtual std::expected<std::vector<SerialPortInfo>, SerialError> list() = 0;
};

// The real ports of this machine. On Linux the list is read from $CORVELA_SYSFS_ROOT (default "/sys") and
// names ports under $CORVELA_DEV_ROOT (default "/dev"), so that tests can lay out a tree of their own.
SerialPorts& system_serial_ports();

}  // namespace corvela::platform

#include "peripherals/serial_list.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace corvela::peripherals {
namespace {

namespace fs = std::filesystem;
using platform::BluetoothPort;
using platform::PciPort;
using platform::SerialPortInfo;
using platform::UnknownPortKind;
using platform::UsbPortDetails;

// A sysfs tree laid out the way the kernel lays it out, under a temporary folder that the layer is pointed
// at through the environment.
class FakeSysfs : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) /
            ("sysfs-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(sys());
    setenv("CORVELA_SYSFS_ROOT", sys().c_str(), 1);
    setenv("CORVELA_DEV_ROOT", "/fake/dev", 1);
  }
  void TearDown() override {
    unsetenv("CORVELA_SYSFS_ROOT");
    unsetenv("CORVELA_DEV_ROOT");
    fs::remove_all(root_);
  }

  fs::path sys() const { return root_ / "sys"; }

  void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // A device folder on a bus: <sys>/devices/<path> with its subsystem link to <sys>/bus/<bus>.
  fs::path device(const std::string& path, const std::string& bus) {
    const fs::path dir = sys() / "devices" / path;
    fs::create_directories(dir);
    fs::create_directories(sys() / "bus" / bus);
    fs::create_directory_symlink(sys() / "bus" / bus, dir / "subsystem");
    return dir;
  }
  // <sys>/class/tty/<name>, as the kernel's link to <device>/tty/<name> with a "device" link back up.
  void tty(const std::string& name, const fs::path* hardware, const char* type = nullptr) {
    const fs::path parent = hardware ? *hardware : sys() / "devices" / "virtual" / "tty";
    const fs::path dir = parent / "tty" / name;
    fs::create_directories(dir);
    if (hardware) fs::create_directory_symlink(fs::relative(*hardware, dir), dir / "device");
    if (type) write(dir / "type", std::string(type) + "\n");
    fs::create_directories(sys() / "class" / "tty");
    fs::create_directory_symlink(fs::relative(dir, sys() / "class" / "tty"), sys() / "class" / "tty" / name);
  }

  fs::path root_;
};

TEST_F(FakeSysfs, KindsFromTheBusOfEachDevice) {
  // An FTDI adapter (ttyUSB0 on usb-serial, below the USB interface, below the USB device).
  const fs::path ftdi = device("pci0000:00/0000:00:14.0/usb1/1-2", "usb");
  write(ftdi / "idVendor", "0403\n");
  write(ftdi / "idProduct", "6001\n");
  write(ftdi / "manufacturer", "FTDI\n");
  write(ftdi / "product", "FT232R USB UART\n");
  write(ftdi / "serial", "A50285BI\n");
  device("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0", "usb");
  const fs::path usb_serial = device("pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/ttyUSB0", "usb-serial");
  tty("ttyUSB0", &usb_serial);
  // A CDC-ACM scale whose device names a product but no manufacturer.
  const fs::path acm = device("pci0000:00/0000:00:14.0/usb1/1-3", "usb");
  write(acm / "idVendor", "2341\n");
  write(acm / "idProduct", "0043\n");
  write(acm / "product", "Báscula USB\n");
  const fs::path acm_interface = device("pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0", "usb");
  tty("ttyACM0", &acm_interface);
  // A PCI serial card, a plain built-in port, a Bluetooth port.
  const fs::path card = device("pci0000:00/0000:00:1c.0/0000:03:00.0", "pci");
  tty("ttyS4", &card, "4");
  const fs::path pnp = device("pnp0/00:05", "pnp");
  tty("ttyS0", &pnp, "4");
  tty("rfcomm0", nullptr);
  // Names only: UART slots with nothing behind them, virtual terminals, the pseudo-terminal master.
  const fs::path placeholder = device("platform/serial8250", "platform");
  tty("ttyS1", &placeholder, "0");
  tty("ttyS2", &placeholder, "0");
  tty("tty0", nullptr);
  tty("ptmx", nullptr);
  tty("console", nullptr);

  auto ports = platform::system_serial_ports().list();
  ASSERT_TRUE(ports.has_value()) << ports.error().description;
  const std::vector<SerialPortInfo> expected{
      {"/fake/dev/rfcomm0", BluetoothPort{}},
      {"/fake/dev/ttyACM0", UsbPortDetails{0x2341, 0x0043, std::nullopt, std::nullopt, "Báscula USB"}},
      {"/fake/dev/ttyS0", UnknownPortKind{}},
      {"/fake/dev/ttyS4", PciPort{}},
      {"/fake/dev/ttyUSB0", UsbPortDetails{0x0403, 0x6001, "A50285BI", "FTDI", "FT232R USB UART"}},
  };
  EXPECT_EQ(*ports, expected);

  auto entries = list_serial_ports();
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_EQ(encode_serial_port_list(*entries),
            R"([{"name":"/fake/dev/rfcomm0","portType":"Bluetooth","manufacturer":null,"product":null},)"
            R"({"name":"/fake/dev/ttyACM0","portType":"USB","manufacturer":null,"product":"Báscula USB"},)"
            R"({"name":"/fake/dev/ttyS0","portType":"Serial","manufacturer":null,"product":null},)"
            R"({"name":"/fake/dev/ttyS4","portType":"PCI","manufacturer":null,"product":null},)"
            R"({"name":"/fake/dev/ttyUSB0","portType":"USB","manufacturer":"FTDI","product":"FT232R USB UART"}])");
}

TEST_F(FakeSysfs, NoPortsIsAnEmptyList) {
  tty("tty0", nullptr);
  auto entries = list_serial_ports();
  ASSERT_TRUE(entries.has_value()) << entries.error();
  EXPECT_EQ(encode_serial_port_list(*entries), "[]");
}

TEST_F(FakeSysfs, UnreadableTreeRejects) {
  // No class/tty folder at all.
  auto entries = list_serial_ports();
  ASSERT_FALSE(entries.has_value());
  EXPECT_EQ(entries.error(), "No se pudieron enumerar los puertos Serial/USB: No such file or directory (os error 2)");
}

TEST(SerialPortEntry, OnlyUsbCarriesItsTexts) {
  EXPECT_EQ(to_serial_port_entry({"COM3", UsbPortDetails{1, 2, "S1", "Prolific", "USB-Serial"}}),
            (SerialPortEntry{"COM3", "USB", "Prolific", "USB-Serial"}));
  EXPECT_EQ(to_serial_port_entry({"COM1", UnknownPortKind{}}), (SerialPortEntry{"COM1", "Serial", {}, {}}));
  EXPECT_EQ(encode_serial_port_entry({"COM\"4\"", "USB", "Ac\u00e9", std::nullopt}),
            R"({"name":"COM\"4\"","portType":"USB","manufacturer":"Acé","product":null})");
}

}  // namespace
}  // namespace corvela::peripherals

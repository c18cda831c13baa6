#pragma once
// A sysfs tree laid out the way the kernel lays it out, under a temporary folder that the serial-port layer
// is pointed at through the environment (CORVELA_SYSFS_ROOT, CORVELA_DEV_ROOT).

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace corvela::test {

namespace fs = std::filesystem;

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

  // A machine with one port of each kind, and names with nothing behind them that are not ports.
  void lay_out_one_port_of_each_kind() {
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
  }

  fs::path root_;
};

}  // namespace corvela::test

/*
 * Lists serial ports from a fake sysfs tree and compares the outcome with exact JSON or an exact
 * error text. The fixture lays out the tty entries, list_serial_ports reads them, and
 * encode_serial_port_list turns them into the one string compared, so entry order and nulls are
 * checked as well.
 */
#include "peripherals/serial_list.h"

#include <gtest/gtest.h>

#include "support/linux/fake_sysfs.h"

namespace corvela::peripherals {
namespace {

using test::FakeSysfs;

TEST_F(FakeSysfs, EachPortBecomesAnEntryOfItsKind) {
  lay_out_one_port_of_each_kind();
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
  // The tree exists but its one tty is not reported as a port, which gives an empty list; a
  // missing tree is an error instead.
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

}  // namespace
}  // namespace corvela::peripherals

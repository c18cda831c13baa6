// The Linux serial-port list: ports and their kinds read from sysfs.

#include <gtest/gtest.h>

#include <vector>

#include "platform/serial.h"
#include "support/linux/fake_sysfs.h"

namespace corvela::platform {
namespace {

using test::FakeSysfs;

// The vectors are compared element by element, so the order by path counts as much as the kinds:
// ttyS4 comes before ttyUSB0.
TEST_F(FakeSysfs, KindsFromTheBusOfEachDevice) {
  lay_out_one_port_of_each_kind();
  auto ports = system_serial_ports().list();
  ASSERT_TRUE(ports.has_value()) << ports.error().description;
  // The two USB rows differ on purpose: ttyACM0 lacks two of the texts, which must come back as
  // nullopt rather than as empty strings.
  const std::vector<SerialPortInfo> expected{
      {"/fake/dev/rfcomm0", BluetoothPort{}},
      {"/fake/dev/ttyACM0", UsbPortDetails{0x2341, 0x0043, std::nullopt, std::nullopt, "Báscula USB"}},
      {"/fake/dev/ttyS0", UnknownPortKind{}},
      {"/fake/dev/ttyS4", PciPort{}},
      {"/fake/dev/ttyUSB0", UsbPortDetails{0x0403, 0x6001, "A50285BI", "FTDI", "FT232R USB UART"}},
  };
  EXPECT_EQ(*ports, expected);
}

}  // namespace
}  // namespace corvela::platform

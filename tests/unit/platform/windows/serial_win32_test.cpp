// The serial-port layer over CreateFileW and SetupAPI, as far as the machine has ports: Wine lists none.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/serial.h"

namespace corvela::platform {
namespace {

TEST(SerialPortsOverSetupApi, TheListComesWithoutErrorEvenWhenItIsEmpty) {
  const auto ports = system_serial_ports().list();
  ASSERT_TRUE(ports.has_value()) << ports.error().description;
  for (const auto& port : *ports) EXPECT_THAT(port.name, ::testing::StartsWith("COM"));
}

TEST(SerialPortsOverWin32, OnlyComPortNamesAreOpened) {
  const SerialSettings settings{9600, std::chrono::milliseconds(100)};
  // A path, a share, a device that is no port and an empty name never reach CreateFileW.
  for (const char* name : {"C:\\Windows\\win.ini", "\\\\servidor\\caja", "NUL", "", "COM", "COMX", "\\\\.\\PIPE\\x"}) {
    SCOPED_TRACE(name);
    const auto port = system_serial_ports().open(name, settings);
    ASSERT_FALSE(port.has_value());
    EXPECT_EQ(port.error().kind, SerialErrorKind::System);
    EXPECT_THAT(port.error().description, ::testing::EndsWith("(os error 2)"));
  }
}

TEST(SerialPortsOverWin32, APortThatIsNotThereIsTheSystemsNotFound) {
  const auto port = system_serial_ports().open("COM97", SerialSettings{9600, std::chrono::milliseconds(100)});
  ASSERT_FALSE(port.has_value());
  EXPECT_EQ(port.error().kind, SerialErrorKind::System);
  EXPECT_THAT(port.error().description, ::testing::EndsWith("(os error 2)"));
}

}  // namespace
}  // namespace corvela::platform

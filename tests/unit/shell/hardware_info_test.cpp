#include "shell/hardware_info.h"

#include <gtest/gtest.h>

namespace corvela::shell {
namespace {

TEST(HardwareInfo, CompactJsonWithKeysInOrder) {
  const std::string expected = std::string(R"({"os":")") +
#if defined(_WIN32)
                               "windows"
#else
                               "linux"
#endif
                               + R"(","arch":"x86_64","version":"2.0.0","capabilities":["escpos_tcp","escpos_system",)"
                                 R"("win32_native_spooler","cash_drawer_rj11","serial_scale_rs232","system_tray",)"
                                 R"("single_instance","autostart","window_state","offline_splash"]})";
  EXPECT_EQ(encode_hardware_info(hardware_info()), expected);
  EXPECT_EQ(&hardware_info(), &hardware_info());
}

}  // namespace
}  // namespace corvela::shell

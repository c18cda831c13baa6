#pragma once
// What the host offers, told to the page by get_ruzudev_hardware_info.

#include <array>
#include <string>
#include <string_view>

namespace corvela::shell {

struct HardwareInfo {
  std::string_view os;
  std::string_view arch;
  std::string_view version;
  std::array<std::string_view, 10> capabilities;
};

// The constant answer of get_ruzudev_hardware_info.
const HardwareInfo& hardware_info();

// Compact JSON with the keys os, arch, version, capabilities in this order.
std::string encode_hardware_info(const HardwareInfo& info);

}  // namespace corvela::shell

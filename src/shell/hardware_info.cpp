#include "shell/hardware_info.h"

#include "manifest/manifest.h"

namespace corvela::shell {

namespace {

// The platform the program was built for.
#if defined(_WIN32)
constexpr std::string_view kBuiltForOs = "windows";
#else
constexpr std::string_view kBuiltForOs = "linux";
#endif
#if defined(__aarch64__) || defined(_M_ARM64)
constexpr std::string_view kBuiltForArch = "aarch64";
#else
constexpr std::string_view kBuiltForArch = "x86_64";
#endif

constexpr HardwareInfo kInfo{
    kBuiltForOs,
    kBuiltForArch,
    manifest::kVersionText,
    {"escpos_tcp", "escpos_system", "win32_native_spooler", "cash_drawer_rj11", "serial_scale_rs232", "system_tray",
     "single_instance", "autostart", "window_state", "offline_splash"},
};

}  // namespace

const HardwareInfo& hardware_info() { return kInfo; }

std::string encode_hardware_info(const HardwareInfo& info) {
  // Every text here is a fixed word without characters that need escaping.
  std::string out;
  out.reserve(256);
  out += "{\"os\":\"";
  out += info.os;
  out += "\",\"arch\":\"";
  out += info.arch;
  out += "\",\"version\":\"";
  out += info.version;
  out += "\",\"capabilities\":[";
  for (std::size_t i = 0; i < info.capabilities.size(); ++i) {
    if (i) out += ',';
    out += '"';
    out += info.capabilities[i];
    out += '"';
  }
  out += "]}";
  return out;
}

}  // namespace corvela::shell

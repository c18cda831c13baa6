// Serial ports on Windows: CreateFileW with a DCB and COMMTIMEOUTS for the port, SetupAPI for the list.

#include <windows.h>

#include <setupapi.h>
#include <cwctype>

#include <algorithm>
#include <cwchar>
#include <string>

#include "platform/serial.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

// {86E0D1E0-8089-11D0-9CE4-08003E301F73}: the device interface class of COM ports.
constexpr GUID kComPortInterface = {0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

// The system's message in English, as the Linux layer gives it (see serial_termios.cpp).
SerialError os_error(DWORD code) {
  return {SerialErrorKind::System, win32::describe_error(code, win32::ErrorLanguage::English)};
}

SerialError timed_out() { return {SerialErrorKind::TimedOut, "Operation timed out"}; }

class Win32Port final : public SerialPort {
 public:
  explicit Win32Port(HANDLE handle) : handle_(handle) {}
  ~Win32Port() override { CloseHandle(handle_); }
  Win32Port(const Win32Port&) = delete;
  Win32Port& operator=(const Win32Port&) = delete;

  std::expected<void, SerialError> write_all(std::span<const std::uint8_t> bytes) override {
    while (!bytes.empty()) {
      DWORD written = 0;
      const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 20));
      if (!WriteFile(handle_, bytes.data(), chunk, &written, nullptr)) return std::unexpected(os_error(GetLastError()));
      if (written == 0) return std::unexpected(timed_out());
      bytes = bytes.subspan(written);
    }
    return {};
  }

  std::expected<void, SerialError> flush() override {
    if (!FlushFileBuffers(handle_)) return std::unexpected(os_error(GetLastError()));
    return {};
  }

  std::expected<std::size_t, SerialError> read(std::span<std::uint8_t> buffer) override {
    DWORD got = 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(buffer.size(), MAXDWORD));
    if (!ReadFile(handle_, buffer.data(), size, &got, nullptr)) return std::unexpected(os_error(GetLastError()));
    if (got == 0) return std::unexpected(timed_out());
    return got;
  }

 private:
  HANDLE handle_;
};

std::optional<std::string> registry_text(HDEVINFO set, SP_DEVINFO_DATA& info, DWORD property) {
  wchar_t buffer[512] = {};
  DWORD type = 0;
  if (!SetupDiGetDeviceRegistryPropertyW(set, &info, property, &type, reinterpret_cast<BYTE*>(buffer),
                                         sizeof buffer - sizeof(wchar_t), nullptr) ||
      type != REG_SZ) {
    return std::nullopt;
  }
  return win32::to_utf8(buffer);
}

std::optional<std::wstring> port_name(HDEVINFO set, SP_DEVINFO_DATA& info) {
  HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return std::nullopt;
  wchar_t buffer[256] = {};
  DWORD size = sizeof buffer - sizeof(wchar_t);
  DWORD type = 0;
  const LSTATUS status = RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
  return std::wstring(buffer);
}

std::uint16_t hex_after(std::wstring_view id, std::wstring_view marker) {
  const std::size_t at = id.find(marker);
  if (at == std::wstring_view::npos) return 0;
  return static_cast<std::uint16_t>(std::wcstoul(std::wstring(id.substr(at + marker.size(), 4)).c_str(), nullptr, 16));
}

// The kind from the device's instance id: USB\VID_0403&PID_6001\A50285BI, FTDIBUS\VID_0403+PID_6001+...,
// PCI\VEN_..., BTHENUM\{...}.
SerialPortKind kind_of(HDEVINFO set, SP_DEVINFO_DATA& info) {
  wchar_t buffer[512] = {};
  if (!SetupDiGetDeviceInstanceIdW(set, &info, buffer, 511, nullptr)) return UnknownPortKind{};
  const std::wstring_view id(buffer);
  if (id.starts_with(L"USB\\") || id.starts_with(L"FTDIBUS\\")) {
    UsbPortDetails usb;
    usb.vendor_id = hex_after(id, L"VID_");
    usb.product_id = hex_after(id, L"PID_");
    const std::size_t last = id.rfind(L'\\');
    if (id.starts_with(L"USB\\") && last != std::wstring_view::npos && id.find(L'&', last) == std::wstring_view::npos) {
      usb.serial_number = win32::to_utf8(id.substr(last + 1));
    }
    usb.manufacturer = registry_text(set, info, SPDRP_MFG);
    usb.product = registry_text(set, info, SPDRP_FRIENDLYNAME);
    if (!usb.product) usb.product = registry_text(set, info, SPDRP_DEVICEDESC);
    return usb;
  }
  if (id.starts_with(L"PCI\\")) return PciPort{};
  if (id.starts_with(L"BTHENUM\\")) return BluetoothPort{};
  return UnknownPortKind{};
}

// "COM" (any case) followed by decimal digits.
bool is_com_port_name(std::wstring_view name) {
  if (name.size() < 4) return false;
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::towupper(name[i]) != L"COM"[i]) return false;
  }
  for (std::size_t i = 3; i < name.size(); ++i) {
    if (name[i] < L'0' || name[i] > L'9') return false;
  }
  return true;
}

class Win32SerialPorts final : public SerialPorts {
 public:
  std::expected<std::unique_ptr<SerialPort>, SerialError> open(std::string_view name,
                                                               const SerialSettings& settings) override {
    // The name comes from a page: only a COM port name is taken, so no path (a UNC share among them) is ever
    // opened. "COM10" and above are only reachable through the device namespace.
    std::wstring path = win32::to_wide(name);
    if (path.starts_with(L"\\\\.\\")) path.erase(0, 4);
    if (!is_com_port_name(path)) return std::unexpected(os_error(ERROR_FILE_NOT_FOUND));
    path = L"\\\\.\\" + path;
    HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::unexpected(os_error(GetLastError()));
    auto port = std::make_unique<Win32Port>(handle);  // closes on every path from here

    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb)) return std::unexpected(os_error(GetLastError()));  // not a serial port
    dcb.BaudRate = settings.baud_rate;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    // fDtrControl and fRtsControl stay as the driver has them.
    if (!SetCommState(handle, &dcb)) return std::unexpected(os_error(GetLastError()));

    // A read returns as soon as a byte is there, or with none after the time-out.
    const DWORD ms = static_cast<DWORD>(settings.timeout.count());
    COMMTIMEOUTS timeouts{MAXDWORD, MAXDWORD, ms, 0, ms};
    if (!SetCommTimeouts(handle, &timeouts)) return std::unexpected(os_error(GetLastError()));
    return port;
  }

  std::expected<std::vector<SerialPortInfo>, SerialError> list() override {
    HDEVINFO set = SetupDiGetClassDevsW(&kComPortInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return std::unexpected(os_error(GetLastError()));
    std::vector<SerialPortInfo> ports;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
      const std::optional<std::wstring> name = port_name(set, info);
      if (!name || name->empty()) continue;
      ports.push_back({win32::to_utf8(*name), kind_of(set, info)});
    }
    const DWORD error = GetLastError();
    SetupDiDestroyDeviceInfoList(set);
    if (error != ERROR_NO_MORE_ITEMS) return std::unexpected(os_error(error));
    std::sort(ports.begin(), ports.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return ports;
  }
};

}  // namespace

SerialPorts& system_serial_ports() {
  static Win32SerialPorts ports;
  return ports;
}

}  // namespace corvela::platform

// The start-with-session registry over advapi32: the Run key and Explorer's start-up approval key of
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.

#include <windows.h>

#include <vector>

#include "platform/autostart.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kApprovedKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

HKEY root_of(RegistryHive hive) { return hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }
const wchar_t* path_of(StartupKey key) { return key == StartupKey::Run ? kRunKey : kApprovedKey; }
HKEY handle_of(const RegistryKey& key) { return reinterpret_cast<HKEY>(key.native); }

RegistryError error_of(LSTATUS status) {
  return RegistryError{static_cast<std::uint32_t>(status), win32::describe_error(static_cast<DWORD>(status))};
}

class Win32StartupRegistry final : public StartupRegistry {
 public:
  RegistryResult<RegistryKey> create_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    HKEY handle = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(root_of(hive), path_of(key), 0, nullptr, 0, access, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) return std::unexpected(error_of(status));
    return RegistryKey{hive, key, reinterpret_cast<std::uintptr_t>(handle)};
  }

  RegistryResult<RegistryKey> open_key(RegistryHive hive, StartupKey key, std::uint32_t access) override {
    HKEY handle = nullptr;
    const LSTATUS status = RegOpenKeyExW(root_of(hive), path_of(key), 0, access, &handle);
    if (status != ERROR_SUCCESS) return std::unexpected(error_of(status));
    return RegistryKey{hive, key, reinterpret_cast<std::uintptr_t>(handle)};
  }

  RegistryResult<void> set_value(const RegistryKey& key, std::string_view name, const RegistryValue& value) override {
    const std::wstring wide_name = win32::to_wide(name);
    LSTATUS status;
    if (value.type == kRegSz || value.type == kRegExpandSz) {
      const std::wstring text = win32::to_wide(value.text);
      // The length counts the terminating NUL.
      status =
          RegSetValueExW(handle_of(key), wide_name.c_str(), 0, value.type, reinterpret_cast<const BYTE*>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    } else {
      status = RegSetValueExW(handle_of(key), wide_name.c_str(), 0, value.type, value.bytes.data(),
                              static_cast<DWORD>(value.bytes.size()));
    }
    if (status != ERROR_SUCCESS) return std::unexpected(error_of(status));
    return {};
  }

  RegistryResult<RegistryValue> query_value(const RegistryKey& key, std::string_view name) override {
    const std::wstring wide_name = win32::to_wide(name);
    DWORD type = 0;
    DWORD size = 0;
    std::vector<BYTE> data;
    LSTATUS status;
    do {
      status = RegQueryValueExW(handle_of(key), wide_name.c_str(), nullptr, &type, nullptr, &size);
      if (status != ERROR_SUCCESS) break;
      data.resize(size);
      status = RegQueryValueExW(handle_of(key), wide_name.c_str(), nullptr, &type, data.data(), &size);
    } while (status == ERROR_MORE_DATA);
    if (status != ERROR_SUCCESS) return std::unexpected(error_of(status));
    data.resize(size);

    RegistryValue value{type, {}, {data.begin(), data.end()}};
    if (type == kRegSz || type == kRegExpandSz) {
      if (size % sizeof(wchar_t) != 0) return std::unexpected(error_of(ERROR_INVALID_DATA));
      std::wstring text(reinterpret_cast<const wchar_t*>(data.data()), size / sizeof(wchar_t));
      while (!text.empty() && text.back() == L'\0') text.pop_back();
      auto utf8 = win32::to_utf8_strict(text);
      if (!utf8) return std::unexpected(error_of(ERROR_INVALID_DATA));
      value.text = std::move(*utf8);
    }
    return value;
  }

  RegistryResult<void> delete_value(const RegistryKey& key, std::string_view name) override {
    const LSTATUS status = RegDeleteValueW(handle_of(key), win32::to_wide(name).c_str());
    if (status != ERROR_SUCCESS) return std::unexpected(error_of(status));
    return {};
  }

  void close_key(const RegistryKey& key) override { RegCloseKey(handle_of(key)); }
};

}  // namespace

StartupRegistry& system_startup_registry() {
  static Win32StartupRegistry registry;
  return registry;
}

std::expected<std::string, std::string> current_executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return std::unexpected(win32::describe_error(GetLastError()));
    if (n < buffer.size()) {
      buffer.resize(n);
      return win32::to_utf8(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace corvela::platform

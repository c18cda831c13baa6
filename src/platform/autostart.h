#pragma once
// The registry as the start-with-session code sees it: the two hives, the two keys it uses (the Run key
// and Explorer's start-up approval key), their values, and the failures it tells apart (not found,
// access denied, anything else, each with the system's description).
//
// Windows passes the calls to advapi32 on "SOFTWARE\Microsoft\Windows\CurrentVersion\Run" and
// "SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\StartupApproved\Run". Linux answers them from the
// XDG autostart folders (linux/autostart_linux.cpp says how).
//
// Names and texts are UTF-8; the Windows implementation converts them to and from UTF-16.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::platform {

enum class RegistryHive { LocalMachine, CurrentUser };
enum class StartupKey { Run, StartupApproved };

// Access rights, as the registry defines them.
inline constexpr std::uint32_t kKeyRead = 0x20019;   // KEY_READ
inline constexpr std::uint32_t kKeyWrite = 0x20006;  // KEY_WRITE

// Value types.
inline constexpr std::uint32_t kRegSz = 1;        // REG_SZ
inline constexpr std::uint32_t kRegExpandSz = 2;  // REG_EXPAND_SZ
inline constexpr std::uint32_t kRegBinary = 3;    // REG_BINARY

// Win32 error numbers the registry calls answer with.
inline constexpr std::uint32_t kRegistryFileNotFound = 2;       // ERROR_FILE_NOT_FOUND
inline constexpr std::uint32_t kRegistryPathNotFound = 3;       // ERROR_PATH_NOT_FOUND
inline constexpr std::uint32_t kRegistryAccessDenied = 5;       // ERROR_ACCESS_DENIED
inline constexpr std::uint32_t kRegistryInvalidData = 13;       // ERROR_INVALID_DATA
inline constexpr std::uint32_t kRegistryGenFailure = 31;        // ERROR_GEN_FAILURE
inline constexpr std::uint32_t kRegistryInvalidParameter = 87;  // ERROR_INVALID_PARAMETER

struct RegistryError {
  std::uint32_t code = 0;  // Win32 error number
  std::string message;     // the system's description of it
};

inline bool is_not_found(const RegistryError& error) {
  return error.code == kRegistryFileNotFound || error.code == kRegistryPathNotFound;
}
inline bool is_access_denied(const RegistryError& error) { return error.code == kRegistryAccessDenied; }

template <class T>
using RegistryResult = std::expected<T, RegistryError>;

// A value as read or to be written: text for REG_SZ and REG_EXPAND_SZ, bytes for every other type.
struct RegistryValue {
  std::uint32_t type = kRegSz;
  std::string text;
  std::vector<std::uint8_t> bytes;
};

// An open key; `native` is the implementation's handle.
struct RegistryKey {
  RegistryHive hive = RegistryHive::CurrentUser;
  StartupKey key = StartupKey::Run;
  std::uintptr_t native = 0;
};

class StartupRegistry {
 public:
  virtual ~StartupRegistry() = default;

  // RegCreateKeyExW: opens the key, creating it and its missing parents.
  virtual RegistryResult<RegistryKey> create_key(RegistryHive hive, StartupKey key, std::uint32_t access) = 0;
  // RegOpenKeyExW: a missing key is not found.
  virtual RegistryResult<RegistryKey> open_key(RegistryHive hive, StartupKey key, std::uint32_t access) = 0;
  // RegSetValueExW.
  virtual RegistryResult<void> set_value(const RegistryKey& key, std::string_view name, const RegistryValue& value) = 0;
  // RegQueryValueExW: a missing value is not found; text that is not valid is kRegistryInvalidData.
  virtual RegistryResult<RegistryValue> query_value(const RegistryKey& key, std::string_view name) = 0;
  // RegDeleteValueW: a missing value is not found.
  virtual RegistryResult<void> delete_value(const RegistryKey& key, std::string_view name) = 0;
  // RegCloseKey.
  virtual void close_key(const RegistryKey& key) = 0;
};

// The machine's registry (on Linux, its autostart folders, found from the environment at each call).
StartupRegistry& system_startup_registry();

// The full path of the running executable, or the system's description of why it cannot be read.
std::expected<std::string, std::string> current_executable_path();

}  // namespace corvela::platform

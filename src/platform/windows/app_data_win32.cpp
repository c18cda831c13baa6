#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <random>

#include "platform/app_data.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

// The temporary name that is_replace_temporary_name knows, with six random letters or digits.
std::filesystem::path temporary_path_for(const std::filesystem::path& path, std::mt19937_64& random) {
  static constexpr char kLettersAndDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::wstring unique;
  for (int i = 0; i < 6; ++i) unique += static_cast<wchar_t>(kLettersAndDigits[random() % 62]);
  return path.parent_path() / (L"." + path.filename().wstring() + L"." + unique + L".tmp");
}

}  // namespace

std::expected<std::filesystem::path, std::string> roaming_app_data_folder() {
  PWSTR folder = nullptr;
  const HRESULT result = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &folder);
  if (FAILED(result)) {
    if (folder != nullptr) CoTaskMemFree(folder);
    return std::unexpected(win32::describe_error(static_cast<DWORD>(result)));
  }
  std::filesystem::path path(folder);
  CoTaskMemFree(folder);
  return path;
}

std::expected<void, std::string> replace_file(const std::filesystem::path& path, std::string_view contents) {
  std::mt19937_64 random(std::random_device{}() ^ GetTickCount64() ^ GetCurrentProcessId());
  std::wstring temporary;
  HANDLE file = INVALID_HANDLE_VALUE;
  // CREATE_NEW never takes over a file that is there already; another name is tried then.
  for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = temporary_path_for(path, random).wstring();
    file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
  }
  if (file == INVALID_HANDLE_VALUE) return std::unexpected(win32::describe_error(GetLastError()));
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  const BOOL flushed = wrote && written == contents.size() && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!flushed) {
    DeleteFileW(temporary.c_str());
    return std::unexpected(win32::describe_error(error));
  }
  if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD move_error = GetLastError();
    DeleteFileW(temporary.c_str());
    return std::unexpected(win32::describe_error(move_error));
  }
  return {};
}

}  // namespace corvela::platform

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include "platform/app_data.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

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
  const std::wstring folder = path.parent_path().wstring();
  wchar_t temporary[MAX_PATH];
  if (GetTempFileNameW(folder.c_str(), L"cws", 0, temporary) == 0) {
    return std::unexpected(win32::describe_error(GetLastError()));
  }
  HANDLE file = CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    DeleteFileW(temporary);
    return std::unexpected(win32::describe_error(error));
  }
  DWORD written = 0;
  const BOOL wrote = WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
  const BOOL flushed = wrote && written == contents.size() && FlushFileBuffers(file);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (!flushed) {
    DeleteFileW(temporary);
    return std::unexpected(win32::describe_error(error));
  }
  if (!MoveFileExW(temporary, path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD move_error = GetLastError();
    DeleteFileW(temporary);
    return std::unexpected(win32::describe_error(move_error));
  }
  return {};
}

}  // namespace corvela::platform

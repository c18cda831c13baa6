/*
 * Answers the same probes through the Win32 API, turning its UTF-16 names into UTF-8. The killed
 * save is not staged here; the caller gets kNoKilledSaveHere instead.
 */
#include "support/system_probe.h"

#include <windows.h>

#include <iterator>

#include "platform/windows/text_win32.h"

namespace corvela::test {

std::size_t current_thread_stack_size() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  // The limits span the whole reserved range, not just the pages committed so far.
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
}

// GetThreadDescription is looked up, as the thread code looks up its setter.
std::string current_thread_name() {
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  const auto get = kernel == nullptr ? nullptr
                                     : reinterpret_cast<GetDescription>(reinterpret_cast<void (*)()>(
                                           GetProcAddress(kernel, "GetThreadDescription")));
  // A system without the function gives an empty name rather than a failure.
  if (get == nullptr) return {};
  PWSTR description = nullptr;
  if (FAILED(get(GetCurrentThread(), &description)) || description == nullptr) return {};
  std::string name = platform::win32::to_utf8(description);
  // The system allocated the description, and the caller must free it, after the copy above.
  LocalFree(description);
  return name;
}

std::string this_executable_path() {
  // Room for the longest extended-length path, so a long path is not cut at MAX_PATH.
  wchar_t path[32768];
  const DWORD n = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(std::size(path)));
  return platform::win32::to_utf8(std::wstring_view(path, n));
}

// Reserved and never committed: the test only passes the bytes on, it never reads them.
const void* reserve_address_space(std::size_t size) { return VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS); }

// MEM_RELEASE demands a size of 0 and frees the whole reservation, hence the unused parameter.
void release_address_space(const void* memory, std::size_t) { VirtualFree(const_cast<void*>(memory), 0, MEM_RELEASE); }

std::string leave_a_killed_save_behind(const std::filesystem::path&) { return std::string(kNoKilledSaveHere); }

}  // namespace corvela::test

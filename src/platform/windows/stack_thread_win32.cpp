#include <windows.h>

#include <process.h>

#include <limits>
#include <memory>

#include "platform/stack_thread.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

struct ThreadStart {
  std::function<void()> body;
};

// SetThreadDescription exists from Windows 10 1607 on, and not every SDK declares it: look it up.
void name_thread(HANDLE thread, std::string_view name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = [] {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel == nullptr ? nullptr
                             : reinterpret_cast<SetDescription>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(kernel, "SetThreadDescription")));
  }();
  if (set_description == nullptr) return;
  set_description(thread, win32::to_wide(name).c_str());
}

unsigned __stdcall thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  start->body();
  return 0;
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::string_view name, std::size_t stack_bytes,
                                                          std::function<void()> body) {
  // _beginthreadex counts the stack in an unsigned int: a larger size would silently become another one.
  if (stack_bytes > std::numeric_limits<unsigned>::max()) {
    return std::unexpected(win32::describe_error(ERROR_INVALID_PARAMETER));
  }
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body)});
  // Reserve (not commit) the whole stack, as the linker's stack setting would.
  uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_main, start.get(),
                                    STACK_SIZE_PARAM_IS_A_RESERVATION | CREATE_SUSPENDED, nullptr);
  if (handle == 0) return std::unexpected(win32::describe_error(GetLastError()));
  start.release();
  HANDLE thread = reinterpret_cast<HANDLE>(handle);
  name_thread(thread, name);
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace corvela::platform

#include <windows.h>

#include <process.h>

#include <memory>

#include "platform/stack_thread.h"

namespace corvela::platform {

namespace {

struct ThreadStart {
  std::function<void()> body;
};

unsigned __stdcall thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  start->body();
  return 0;
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::string_view name, std::size_t stack_bytes,
                                                          std::function<void()> body) {
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body)});
  // Reserve (not commit) the whole stack, as the linker's stack setting would.
  uintptr_t handle = _beginthreadex(nullptr, static_cast<unsigned>(stack_bytes), thread_main, start.get(),
                                    STACK_SIZE_PARAM_IS_A_RESERVATION | CREATE_SUSPENDED, nullptr);
  if (handle == 0) return std::unexpected("(Win32 error " + std::to_string(GetLastError()) + ")");
  start.release();
  HANDLE thread = reinterpret_cast<HANDLE>(handle);
  std::wstring wide(name.begin(), name.end());
  SetThreadDescription(thread, wide.c_str());
  ResumeThread(thread);
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace corvela::platform

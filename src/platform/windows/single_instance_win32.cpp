// The single-instance facilities over Win32: a named mutex, a hidden message window of our own class and
// WM_COPYDATA sent to it. The window procedure runs on the thread that created the window (the main
// thread, inside the event loop's message dispatch), so the handler is called directly.

#include <windows.h>

#include <shellapi.h>

#include <memory>

#include "platform/single_instance.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {

namespace {

// WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TRANSPARENT
constexpr DWORD kMessageWindowExStyle = 0x080800A0;

struct WindowContext {
  CopyDataHandler handler;
};

LRESULT CALLBACK message_window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
      SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      return 0;
    }
    case WM_COPYDATA: {
      auto* context = reinterpret_cast<WindowContext*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      std::vector<std::uint8_t> bytes;
      if (data->lpData != nullptr) {
        const auto* first = static_cast<const std::uint8_t*>(data->lpData);
        bytes.assign(first, first + data->cbData);
      }
      if (context == nullptr || !context->handler) return 1;
      return context->handler(static_cast<std::uint32_t>(data->dwData), std::move(bytes));
    }
    case WM_DESTROY:
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

class Win32InstanceSystem final : public InstanceSystem {
 public:
  ~Win32InstanceSystem() override { release(); }

  bool create_mutex(const std::string& name) override {
    mutex_ = CreateMutexW(nullptr, TRUE, win32::to_wide(name).c_str());
    return GetLastError() == ERROR_ALREADY_EXISTS;
  }

  bool find_window(const std::string& window_class, const std::string& title) override {
    target_ = FindWindowW(win32::to_wide(window_class).c_str(), win32::to_wide(title).c_str());
    return target_ != nullptr;
  }

  void allow_target_foreground() override {
    DWORD process = 0;
    GetWindowThreadProcessId(target_, &process);
    if (process != 0) AllowSetForegroundWindow(process);
  }

  SendOutcome send_copy_data(std::uint32_t code, std::span<const std::uint8_t> bytes,
                             std::uint32_t timeout_ms) override {
    COPYDATASTRUCT data{code, static_cast<DWORD>(bytes.size()), const_cast<std::uint8_t*>(bytes.data())};
    DWORD_PTR result = 0;
    const LRESULT sent =
        SendMessageTimeoutW(target_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, timeout_ms, &result);
    if (sent == 0) return SendOutcome{false, 0, GetLastError()};
    return SendOutcome{true, static_cast<std::intptr_t>(result), 0};
  }

  std::expected<void, std::string> create_message_window(const std::string& window_class, const std::string& title,
                                                         CopyDataHandler handler, MainThreadPost) override {
    class_name_ = win32::to_wide(window_class);
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WNDCLASSEXW description{};
    description.cbSize = sizeof description;
    description.lpfnWndProc = message_window_procedure;
    description.hInstance = module;
    description.lpszClassName = class_name_.c_str();
    if (RegisterClassExW(&description) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      return std::unexpected(win32::describe_error(GetLastError()));
    }
    context_ = std::make_unique<WindowContext>(WindowContext{std::move(handler)});
    window_ = CreateWindowExW(kMessageWindowExStyle, class_name_.c_str(), win32::to_wide(title).c_str(), 0, 0, 0, 0, 0,
                              nullptr, nullptr, module, context_.get());
    if (window_ == nullptr) {
      const DWORD error = GetLastError();
      context_.reset();
      return std::unexpected(win32::describe_error(error));
    }
    SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(WS_POPUP | WS_VISIBLE));
    return {};
  }

  void release() override {
    if (window_ != nullptr) DestroyWindow(window_);
    window_ = nullptr;
    context_.reset();
    if (mutex_ != nullptr) {
      ReleaseMutex(mutex_);
      CloseHandle(mutex_);
    }
    mutex_ = nullptr;
  }

  std::string current_directory() override {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring buffer(size, L'\0');
    const DWORD n = GetCurrentDirectoryW(size, buffer.data());
    if (n == 0 || n >= size) return {};
    buffer.resize(n);
    return win32::to_utf8(buffer);
  }

  std::vector<std::string> command_line_arguments() override {
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> out;
    if (args == nullptr) return out;
    for (int i = 0; i < count; ++i) out.push_back(win32::to_utf8(args[i]));
    LocalFree(args);
    return out;
  }

 private:
  HANDLE mutex_ = nullptr;
  HWND window_ = nullptr;
  HWND target_ = nullptr;
  std::wstring class_name_;
  std::unique_ptr<WindowContext> context_;
};

}  // namespace

std::unique_ptr<InstanceSystem> make_instance_system() { return std::make_unique<Win32InstanceSystem>(); }

}  // namespace corvela::platform

#pragma once
// The facilities that let one process of the program run at a time and hand a second start's request to
// it: the named mutex, the hidden message window that receives WM_COPYDATA, and the sending side.
//
// Windows: CreateMutexW, FindWindowW, SendMessageTimeoutW, RegisterClassExW/CreateWindowExW.
// Linux (linux/single_instance_linux.cpp): the mutex is an exclusive flock on a file named after it and the
// message window a Unix stream socket named after its title, both in the user's private runtime folder;
// one WM_COPYDATA is one frame on a connection (see there).
//
// Texts are UTF-8.

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/error_numbers.h"

namespace corvela::platform {

// The hidden window's WM_COPYDATA: the code (dwData) and the bytes; what it gives back is the window
// procedure's result, which the sender receives.
using CopyDataHandler = std::function<std::intptr_t(std::uint32_t code, std::vector<std::uint8_t> bytes)>;
// Runs a task on the main thread, inside the event loop. Where messages do not already arrive there, the
// implementation calls the handler through it.
using MainThreadPost = std::function<void(std::function<void()> task)>;

struct SendOutcome {
  bool sent = false;
  std::intptr_t result = 0;  // the receiving window procedure's answer, when sent
  std::uint32_t error = 0;   // the last-error number, when not sent
};

class InstanceSystem {
 public:
  virtual ~InstanceSystem() = default;

  // CreateMutexW(no attributes, initially owned, name): true when another process already holds the name
  // (ERROR_ALREADY_EXISTS); any other outcome, failures included, is false.
  virtual bool create_mutex(const std::string& name) = 0;
  // FindWindowW(class, title): true when the window is found; it becomes the target of the two calls below.
  virtual bool find_window(const std::string& window_class, const std::string& title) = 0;
  // GetWindowThreadProcessId of the target and, when non-zero, AllowSetForegroundWindow for that process.
  virtual void allow_target_foreground() = 0;
  // SendMessageTimeoutW(target, WM_COPYDATA, 0, {code, bytes}, SMTO_NORMAL, timeout_ms).
  virtual SendOutcome send_copy_data(std::uint32_t code, std::span<const std::uint8_t> bytes,
                                     std::uint32_t timeout_ms) = 0;
  // Registers the window class and creates the hidden message window, whose WM_COPYDATA goes to `handler`
  // on the main thread.
  virtual std::expected<void, std::string> create_message_window(const std::string& window_class,
                                                                 const std::string& title, CopyDataHandler handler,
                                                                 MainThreadPost post) = 0;
  // ReleaseMutex and CloseHandle on the mutex, DestroyWindow on the message window. Safe to call again.
  virtual void release() = 0;

  // GetCurrentDirectoryW: empty when it cannot be read.
  virtual std::string current_directory() = 0;
  // The process's command line as arguments, program path first.
  virtual std::vector<std::string> command_line_arguments() = 0;
};

// A fresh set of the machine's facilities (one per service).
std::unique_ptr<InstanceSystem> make_instance_system();

}  // namespace corvela::platform

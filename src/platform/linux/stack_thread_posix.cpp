/*
 * Runs a callable on a new thread with a stack size chosen by the caller, and blocks until it
 * ends. The body and name travel in a heap-allocated ThreadStart through pthread_create to
 * thread_main, which takes ownership. The returned error covers only setting up the thread, not
 * what the body does.
 */
#include <pthread.h>

#include <cstring>
#include <memory>

#include "platform/stack_thread.h"

namespace corvela::platform {

namespace {

struct ThreadStart {
  std::function<void()> body;
  std::string name;
};

void* thread_main(void* arg) {
  std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(arg));
  // Linux keeps at most 15 characters of a thread's name.
  std::string name = start->name.substr(0, 15);
  pthread_setname_np(pthread_self(), name.c_str());
  start->body();
  return nullptr;
}

// The pthread calls return their error number instead of setting errno, so it is passed in.
std::string describe(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

}  // namespace

std::expected<void, std::string> run_on_thread_with_stack(std::string_view name, std::size_t stack_bytes,
                                                          std::function<void()> body) {
  pthread_attr_t attr;
  if (int error = pthread_attr_init(&attr); error != 0) return std::unexpected(describe(error));
  if (int error = pthread_attr_setstacksize(&attr, stack_bytes); error != 0) {
    pthread_attr_destroy(&attr);
    return std::unexpected(describe(error));
  }
  auto start = std::make_unique<ThreadStart>(ThreadStart{std::move(body), std::string(name)});
  pthread_t thread;
  int error = pthread_create(&thread, &attr, thread_main, start.get());
  pthread_attr_destroy(&attr);
  if (error != 0) return std::unexpected(describe(error));
  start.release();  // the thread owns it now
  // Because of this join, the body may refer to the caller's local variables.
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace corvela::platform

#include "framework/task_runtime.h"

#include <asio/post.hpp>
#include <asio/thread_pool.hpp>

namespace corvela::framework {

struct TaskRuntime::Pools {
  Pools(std::size_t workers, std::size_t blocking) : worker(workers), blocking(blocking) {}
  asio::thread_pool worker;
  asio::thread_pool blocking;
};

TaskRuntime::TaskRuntime(std::size_t workers, std::size_t blocking_threads)
    : pools_(std::make_unique<Pools>(workers == 0 ? 1 : workers, blocking_threads == 0 ? 1 : blocking_threads)) {}

TaskRuntime::~TaskRuntime() {
  // Blocking jobs post their continuations to the workers, so they finish first.
  pools_->blocking.join();
  pools_->worker.join();
}

TaskRuntime& TaskRuntime::global() {
  // Never destroyed: the program's exit must not wait for a name lookup still running on the blocking pool.
  // Replies settled that late find the event loop gone and are dropped.
  static TaskRuntime* const runtime = new TaskRuntime;
  return *runtime;
}

void TaskRuntime::spawn(std::function<void()> task) {
  post_worker([task = std::move(task)] {
    try {
      task();
    } catch (...) {
      // A task settles its own reply; nothing is left to report to.
    }
  });
}

void TaskRuntime::post_worker(std::function<void()> fn) { asio::post(pools_->worker, std::move(fn)); }
void TaskRuntime::post_blocking(std::function<void()> fn) { asio::post(pools_->blocking, std::move(fn)); }

}  // namespace corvela::framework

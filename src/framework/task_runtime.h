#pragma once
// The asynchronous task runtime: a few worker threads for tasks, and a larger pool for blocking work
// (name lookups, connection attempts) so that a slow job never holds the workers or the event loop.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <string>

namespace corvela::framework {

class TaskRuntime {
 public:
  explicit TaskRuntime(std::size_t workers = 2, std::size_t blocking_threads = 16);
  ~TaskRuntime();  // waits for every task and job to end
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // The process-wide runtime, started on first use and never destroyed.
  static TaskRuntime& global();

  // Runs task on a worker thread; nothing awaits it. An exception that escapes it is swallowed.
  void spawn(std::function<void()> task);

  // Runs job on the blocking pool, then hands its value to `done` on a worker thread. A job that ends
  // by throwing hands over the failure's description instead ("task {id} panicked with message {what}").
  template <class T>
  void spawn_blocking(std::function<T()> job, std::function<void(std::expected<T, std::string>)> done) {
    const std::uint64_t id = next_id_.fetch_add(1) + 1;
    post_blocking([this, id, job = std::move(job), done = std::move(done)]() mutable {
      std::expected<T, std::string> outcome = std::unexpected(std::string());
      try {
        outcome = job();
      } catch (const std::exception& e) {
        outcome = std::unexpected("task " + std::to_string(id) + " panicked with message " + e.what());
      } catch (...) {
        outcome = std::unexpected("task " + std::to_string(id) + " panicked");
      }
      post_worker([done = std::move(done), outcome = std::move(outcome)]() mutable { done(std::move(outcome)); });
    });
  }

 private:
  void post_worker(std::function<void()> fn);
  void post_blocking(std::function<void()> fn);

  struct Pools;
  std::unique_ptr<Pools> pools_;
  std::atomic<std::uint64_t> next_id_{0};
};

}  // namespace corvela::framework

/*
 * Answers the probes through pthreads, /proc and mmap, and stages an interrupted save in a forked
 * child, so that the fatal signal never reaches the test process itself.
 */
#include "support/system_probe.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/app_data.h"

namespace corvela::test {

std::size_t current_thread_stack_size() {
  pthread_attr_t attr;
  std::size_t stack = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  return stack;
}

// Linux thread names hold at most 15 bytes plus the terminator; a failed call leaves the zeroed
// buffer, so the answer is "".
std::string current_thread_name() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

std::string this_executable_path() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

const void* reserve_address_space(std::size_t size) {
  void* memory = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void release_address_space(const void* memory, std::size_t size) { ::munmap(const_cast<void*>(memory), size); }

std::string leave_a_killed_save_behind(const std::filesystem::path& file) {
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    // The child's death by signal must not leave a core file.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Only the first 8 of the 4096 bytes fit in a file; writing beyond them raises SIGXFSZ.
    const rlimit tiny{8, 8};
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    ::signal(SIGXFSZ, SIG_DFL);
    (void)platform::replace_file(file, std::string(4096, ' '));
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return "waitpid failed";
  // A child that reached _exit(0) was not killed, so its raw wait status is reported.
  if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGXFSZ)
    return "the save ended with status " + std::to_string(status);
  return "";
}

}  // namespace corvela::test

#include "support/system_probe.h"

#include <pthread.h>
#include <sys/mman.h>

#include <filesystem>

namespace corvela::test {

std::size_t current_thread_stack_size() {
  pthread_attr_t attr;
  std::size_t stack = 0;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return 0;
  pthread_attr_getstacksize(&attr, &stack);
  pthread_attr_destroy(&attr);
  return stack;
}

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

}  // namespace corvela::test

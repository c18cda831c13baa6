#pragma once
// What a test asks the system about its own process, one implementation per system (linux/system_probe.cpp,
// windows/system_probe.cpp): the calling thread's stack and name, the program's own path, and address space reserved without memory.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace corvela::test {

// The size of the calling thread's stack as it was reserved.
std::size_t current_thread_stack_size();
// The calling thread's name, as a debugger shows it.
std::string current_thread_name();

// The full path of this test program, as the system names it.
std::string this_executable_path();

// `size` bytes of address space that read as zeros or are never read; nullptr when the system refuses.
const void* reserve_address_space(std::size_t size);
void release_address_space(const void* memory, std::size_t size);

// A save of `file` (platform::replace_file) killed after it made its temporary copy and before it renamed it:
// a child process saves under a file-size limit, so the system kills it in the middle of writing the copy.
// Answers "" when that happened, else what went wrong, or kNoKilledSaveHere where the system has no such limit.
inline constexpr std::string_view kNoKilledSaveHere = "no file-size limit to kill a save with on this system";
std::string leave_a_killed_save_behind(const std::filesystem::path& file);

}  // namespace corvela::test

// The start-up thread with a stack of its own size, named for a debugger, joined before the call returns.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/stack_thread.h"
#include "support/system_probe.h"

namespace corvela::platform {
namespace {

// Touches `depth` frames of 64 KiB each, so the stack really holds depth * 64 KiB.
int deep(int depth) {
  volatile char frame[64 * 1024];
  frame[0] = static_cast<char>(depth);
  frame[sizeof frame - 1] = 1;
  return depth == 0 ? frame[0] : deep(depth - 1) + frame[sizeof frame - 1];
}

TEST(StackThread, RunsTheBodyOnANamedThreadWithTheWholeStackAndWaitsForIt) {
  const DWORD caller = GetCurrentThreadId();
  DWORD ran_on = caller;
  std::size_t stack = 0;
  std::string name;
  int result = 0;
  const auto run = run_on_thread_with_stack("build-manifest", std::size_t{8} << 20, [&] {
    ran_on = GetCurrentThreadId();
    stack = test::current_thread_stack_size();
    name = test::current_thread_name();
    result = deep(100);  // 6.25 MiB: more than the 1 MiB a thread gets by default
  });
  ASSERT_TRUE(run.has_value()) << run.error();
  EXPECT_NE(ran_on, caller);
  EXPECT_EQ(stack, std::size_t{8} << 20);
  EXPECT_EQ(name, "build-manifest");
  EXPECT_EQ(result, 100);
}

TEST(StackThread, AStackBeyondWhatTheSystemCanBeAskedForFailsAndRunsNothing) {
  std::atomic<bool> ran = false;
  const auto run = run_on_thread_with_stack("too-big", std::size_t{1} << 40, [&] { ran = true; });
  ASSERT_FALSE(run.has_value());
  EXPECT_NE(run.error().find("(os error 87)"), std::string::npos) << run.error();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace corvela::platform

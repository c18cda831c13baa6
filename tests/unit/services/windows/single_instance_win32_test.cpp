// The single-instance service over Win32 between two real processes: a named mutex, the hidden message
// window of the first start, and WM_COPYDATA from the second, which this test program plays itself.

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/windows/text_win32.h"
#include "services/single_instance_service.h"
#include "support/environment.h"
#include "support/fake_window.h"
#include "support/system_probe.h"
#include "support/temp_env.h"

namespace corvela::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeAppHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kChildVariable = "CORVELA_SINGLE_INSTANCE_CHILD";

// An identifier of this run's own, so that other test programs of the Wine session never meet it.
std::string own_identifier() { return "com.corvela.prueba." + std::to_string(GetCurrentProcessId()); }

framework::Service service_for(const std::string& identifier, SecondInstanceCallback callback = nullptr) {
  return single_instance_service(std::move(callback), identifier,
                                 std::shared_ptr<platform::InstanceSystem>(platform::make_instance_system()));
}

// The first start's main thread: its window's messages, then what it posted, until `done` or ten seconds.
template <class Done>
bool pump_until(FakeAppHandle& app, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    app.run_posted();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// This test program again, as a second start with its own working folder and arguments.
PROCESS_INFORMATION start_second(const std::string& identifier, const fs::path& folder,
                                 const std::vector<std::string>& arguments) {
  std::string line = "\"" + test::this_executable_path() + "\" --gtest_filter=SingleInstanceSecondStart.*";
  for (const std::string& arg : arguments) line += " \"" + arg + "\"";
  std::wstring wide = platform::win32::to_wide(line);
  test::set_environment(kChildVariable, identifier);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      folder.wstring().c_str(), &startup, &process);
  test::unset_environment(kChildVariable);
  EXPECT_TRUE(started) << GetLastError();
  return process;
}

// The second start's side, run only as the child of the test above.
TEST(SingleInstanceSecondStart, HandsOverAndEndsWithStatusZero) {
  const char* identifier = std::getenv(kChildVariable);
  if (identifier == nullptr) GTEST_SKIP() << "runs as the child of another test";
  FakeAppHandle app;
  framework::Service second = service_for(identifier);
  ASSERT_TRUE(second.setup(app));
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
}

TEST(SingleInstanceOverWin32, ASecondProcessHandsItsWorkingFolderAndArgumentsToTheFirst) {
  const std::string identifier = own_identifier();
  FakeAppHandle first_app;
  std::vector<HandOver> received;
  framework::Service first = service_for(identifier, [&](framework::AppHandle&, const std::vector<std::string>& args,
                                                         const std::string& cwd) { received.push_back({cwd, args}); });
  ASSERT_TRUE(first.setup(first_app));
  EXPECT_THAT(first_app.exit_requests, IsEmpty());

  test::TempFolder folder("corvela-segunda-");
  const PROCESS_INFORMATION second = start_second(identifier, folder.path(), {"--abrir", "dos palabras", "ñandú"});
  ASSERT_TRUE(pump_until(first_app, [&] { return !received.empty(); }));
  ASSERT_EQ(WaitForSingleObject(second.hProcess, 10'000), WAIT_OBJECT_0);
  DWORD status = 1;
  GetExitCodeProcess(second.hProcess, &status);
  CloseHandle(second.hProcess);
  CloseHandle(second.hThread);
  EXPECT_EQ(status, 0u);

  ASSERT_EQ(received.size(), 1u);
  EXPECT_TRUE(fs::equivalent(received[0].working_directory, folder.path())) << received[0].working_directory;
  ASSERT_GE(received[0].arguments.size(), 4u);
  EXPECT_TRUE(fs::equivalent(received[0].arguments[0], test::this_executable_path()));
  EXPECT_THAT(received[0].arguments, ::testing::IsSupersetOf({"--abrir", "dos palabras", "ñandú"}));
  EXPECT_THAT(first_app.exit_requests, IsEmpty());
}

TEST(SingleInstanceOverWin32, WhenTheFirstIsGoneTheNextStartIsTheFirstAgain) {
  const std::string identifier = own_identifier();
  {
    FakeAppHandle app;
    framework::Service first = service_for(identifier);
    ASSERT_TRUE(first.setup(app));
    EXPECT_THAT(app.exit_requests, IsEmpty());
  }
  FakeAppHandle app;
  framework::Service next = service_for(identifier);
  ASSERT_TRUE(next.setup(app));
  EXPECT_THAT(app.exit_requests, IsEmpty());
}

// A first start that holds the mutex but has no window (yet): the second looks 40 times, 25 ms apart, then
// ends with status 0 without handing anything over.
TEST(SingleInstanceOverWin32, ASecondStartThatFindsNoWindowGivesUpAfterFortyLooks) {
  const std::string identifier = own_identifier();
  const HANDLE mutex = CreateMutexW(nullptr, TRUE, platform::win32::to_wide(instance_names(identifier).mutex).c_str());
  ASSERT_NE(mutex, nullptr);
  FakeAppHandle app;
  framework::Service second = service_for(identifier);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.setup(app));
  const auto waited = std::chrono::steady_clock::now() - started;
  CloseHandle(mutex);
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
  EXPECT_GE(waited, 39 * 25ms);
  EXPECT_LT(waited, 5s);
}

}  // namespace
}  // namespace corvela::services

// The single-instance service over the Linux facilities: a real lock and a real socket in a temporary
// runtime folder, and a second start as a process of its own.

#include "services/single_instance_service.h"

#include <fcntl.h>
#include <grp.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/fake_window.h"
#include "support/temp_env.h"

extern char** environ;

namespace corvela::services {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::FakeAppHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kIdentifier = "com.corvela.upplus.ruzudev";

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// Runs the main thread's side of a first start: what its listener posts, until `done` or five seconds.
template <class Done>
bool pump_until(FakeAppHandle& app, Done done) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    app.run_posted();
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  const std::string all((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> args;
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

struct SingleInstanceOverSockets : ::testing::Test {
  test::TempFolder temp;
  test::ScopedEnv env;
  fs::path runtime = temp / "run";
  FakeAppHandle first_app;
  std::mutex received_mutex;
  std::vector<HandOver> received;

  SingleInstanceOverSockets() {
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    env.set("XDG_RUNTIME_DIR", runtime.string());
  }
  framework::Service first_service() {
    return single_instance_service(
        [this](framework::AppHandle&, const std::vector<std::string>& args, const std::string& cwd) {
          std::lock_guard lock(received_mutex);
          received.push_back({cwd, args});
        },
        kIdentifier, std::shared_ptr<platform::InstanceSystem>(platform::make_instance_system()));
  }
  static framework::Service plain_service() {
    return single_instance_service(nullptr, kIdentifier,
                                   std::shared_ptr<platform::InstanceSystem>(platform::make_instance_system()));
  }
  std::size_t received_count() {
    std::lock_guard lock(received_mutex);
    return received.size();
  }
};

TEST_F(SingleInstanceOverSockets, ASecondStartHandsItsDirectoryAndArgumentsToTheFirst) {
  // A socket left behind by an instance that crashed is no obstacle.
  {
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (runtime / "com.corvela.upplus.ruzudev-siw").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);
  }
  framework::Service first = first_service();
  ASSERT_TRUE(first.setup(first_app));
  EXPECT_THAT(first_app.exit_requests, IsEmpty());
  EXPECT_TRUE(fs::is_socket(runtime / "com.corvela.upplus.ruzudev-siw"));

  FakeAppHandle second_app;
  std::atomic<bool> second_done{false};
  std::thread second_start([&] {
    framework::Service second = plain_service();
    EXPECT_TRUE(second.setup(second_app));
    second_done = true;
  });
  // The second start waits for the answer, which comes only once the first's main thread has run it.
  ASSERT_TRUE(pump_until(first_app, [&] { return second_done.load(); }));
  second_start.join();
  EXPECT_THAT(second_app.exit_requests, ElementsAre(0));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].working_directory, fs::current_path().string());
  EXPECT_EQ(received[0].arguments, own_arguments());

  // With the service gone the socket goes and the lock is free: the next start is a first start again.
  first = framework::Service{};
  EXPECT_FALSE(fs::exists(runtime / "com.corvela.upplus.ruzudev-siw"));
  FakeAppHandle next_app;
  framework::Service next = plain_service();
  ASSERT_TRUE(next.setup(next_app));
  EXPECT_THAT(next_app.exit_requests, IsEmpty());
}

// The second start as its own process: this test binary again, run with the child's test alone.
TEST(SingleInstanceChild, HandsOverAsASecondStart) {
  if (std::getenv("CORVELA_SINGLE_INSTANCE_CHILD") == nullptr) GTEST_SKIP() << "runs as the child of another test";
  FakeAppHandle app;
  framework::Service second = single_instance_service(
      nullptr, kIdentifier, std::shared_ptr<platform::InstanceSystem>(platform::make_instance_system()));
  ASSERT_TRUE(second.setup(app));
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
}

TEST_F(SingleInstanceOverSockets, ASecondProcessFromAnotherFolderHandsOverItsCommandLine) {
  framework::Service first = first_service();
  ASSERT_TRUE(first.setup(first_app));
  const fs::path work = temp / "otra carpeta";
  fs::create_directories(work);

  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::vector<std::string> args{self, "--gtest_filter=SingleInstanceChild.*", "dos palabras", "caf\xe9", ""};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  test::ScopedEnv child_env;
  child_env.set("CORVELA_SINGLE_INSTANCE_CHILD", "1");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);

  ASSERT_TRUE(pump_until(first_app, [&] { return received_count() == 1; }));
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(received[0].working_directory, work.string());
  EXPECT_THAT(received[0].arguments,
              ElementsAre(self, "--gtest_filter=SingleInstanceChild.*", "dos palabras", "caf\xef\xbf\xbd", ""));
  first = framework::Service{};
}

TEST_F(SingleInstanceOverSockets, ASecondStartThatNobodyAnswersEndsOnItsOwn) {
  // The lock is held, but no instance listens.
  const std::string lock_path = (runtime / "com.corvela.upplus.ruzudev-sim").string();
  const int holder = ::open(lock_path.c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  FakeAppHandle app;
  framework::Service second = plain_service();
  const auto started = std::chrono::steady_clock::now();
  ASSERT_TRUE(second.setup(app));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);  // about one second of looking, no hang
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
  ::close(holder);
}

TEST_F(SingleInstanceOverSockets, ASendTimesOutWhenTheFirstNeverRunsItsHandler) {
  framework::Service first = first_service();
  ASSERT_TRUE(first.setup(first_app));  // nothing pumps its posted tasks
  auto system = platform::make_instance_system();
  ASSERT_TRUE(system->find_window("", "com.corvela.upplus.ruzudev-siw"));
  const std::vector<std::uint8_t> payload = bytes_of("/tmp");
  const platform::SendOutcome outcome = system->send_copy_data(1543, payload, 200);
  EXPECT_FALSE(outcome.sent);
  EXPECT_EQ(outcome.error, platform::kErrorTimeout);
  first = framework::Service{};  // and ending does not wait for the stuck hand-over
}

TEST_F(SingleInstanceOverSockets, AnotherUsersConnectionIsNeverHeard) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs a second user to connect from";
  // Opened up on purpose, as a misconfigured runtime folder would be, to reach the listener itself.
  fs::permissions(temp.path(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(runtime, fs::perms::all, fs::perm_options::replace);
  framework::Service first = first_service();
  ASSERT_TRUE(first.setup(first_app));
  const std::string path = (runtime / "com.corvela.upplus.ruzudev-siw").string();
  fs::permissions(path, fs::perms::all, fs::perm_options::replace);

  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(90);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(2);
    const std::uint8_t frame[] = {0x07, 0x06, 0, 0, 4, 0, 0, 0, '/', 't', 'm', 'p'};
    [[maybe_unused]] ssize_t n = ::send(fd, frame, sizeof frame, MSG_NOSIGNAL);
    std::uint8_t answer[4];
    // Closed without an answer (an end of file, or a reset for the frame left unread).
    ::_exit(::recv(fd, answer, sizeof answer, MSG_WAITALL) == static_cast<ssize_t>(sizeof answer) ? 1 : 0);
  }
  // Run whatever the listener would post while the child waits for its answer.
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    first_app.run_posted();
    std::this_thread::sleep_for(2ms);
  }
  first_app.run_posted();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(received_count(), 0u);
  first = framework::Service{};
}

TEST_F(SingleInstanceOverSockets, WithoutARuntimeFolderAPrivateOneIsMade) {
  env.unset("XDG_RUNTIME_DIR");
  env.set("TMPDIR", temp.path().string());
  const fs::path made = temp / ("corvela-runtime-" + std::to_string(::geteuid()));
  framework::Service first = first_service();
  ASSERT_TRUE(first.setup(first_app));
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_socket(made / "com.corvela.upplus.ruzudev-siw"));
  first = framework::Service{};

  // A folder of that name that others may enter is not used at all.
  fs::remove_all(made);
  fs::create_directories(made);
  fs::permissions(made, fs::perms::all, fs::perm_options::replace);
  framework::Service again = first_service();
  ASSERT_TRUE(again.setup(first_app));
  EXPECT_FALSE(fs::exists(made / "com.corvela.upplus.ruzudev-siw"));
  EXPECT_FALSE(fs::exists(made / "com.corvela.upplus.ruzudev-sim"));
}

}  // namespace
}  // namespace corvela::services

#include "services/single_instance_service.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/fake_window.h"

namespace corvela::services {
namespace {

using namespace std::chrono_literals;
using test::FakeAppHandle;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr const char* kIdentifier = "com.corvela.upplus.ruzudev";

std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// ---- The names and the message. ----

TEST(HandOverMessage, NamesComeFromTheIdentifier) {
  const InstanceNames names = instance_names(kIdentifier);
  EXPECT_EQ(names.mutex, "com.corvela.upplus.ruzudev-sim");
  EXPECT_EQ(names.window_class, "com.corvela.upplus.ruzudev-sic");
  EXPECT_EQ(names.window_title, "com.corvela.upplus.ruzudev-siw");
}

TEST(HandOverMessage, TheSentFormIsTheDirectoryThenEachArgumentAfterANul) {
  using namespace std::string_literals;
  const HandOver message{"C:\\Tienda", {"C:\\Corvela\\app.exe", "--autostart", "", "dos palabras"}};
  const std::vector<std::uint8_t> bytes = encode_hand_over(message);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "C:\\Tienda\0C:\\Corvela\\app.exe\0--autostart\0\0dos palabras"s);
  EXPECT_EQ(decode_hand_over(kHandOverNulSeparated, bytes), message);
}

TEST(HandOverMessage, ReceivedFormsAreSplitByTheirCode) {
  using namespace std::string_literals;
  struct Case {
    std::uint32_t code;
    std::string bytes;
    std::optional<HandOver> expected;
  };
  const Case cases[] = {
      {1543, "", HandOver{"", {}}},
      {1543, "/home/caja", HandOver{"/home/caja", {}}},
      {1543, "/srv\0/app\0a|b"s, HandOver{"/srv", {"/app", "a|b"}}},
      {1543, "/srv\0"s, HandOver{"/srv", {""}}},
      {1542, "/srv|/app|--x\0ignored|after"s, HandOver{"/srv", {"/app", "--x"}}},
      {1542, "/srv", HandOver{"/srv", {}}},
      // Invalid UTF-8 reads as U+FFFD.
      {1543, "/caf\xe9\0\xff"s, HandOver{"/caf\xef\xbf\xbd", {"\xef\xbf\xbd"}}},
      {7, "/srv\0/app"s, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode_hand_over(c.code, bytes_of(c.bytes)), c.expected) << c.code << " " << c.bytes;
  }
}

// ---- The service over a scripted set of facilities. ----

class FakeInstanceSystem final : public platform::InstanceSystem {
 public:
  bool mutex_exists = false;
  int window_found_on_try = 0;  // 0: never
  platform::SendOutcome send_answer{true, 1, 0};
  std::string directory = "/srv/tienda";
  std::vector<std::string> arguments{"/opt/corvela/app", "--x"};

  std::vector<std::string> calls;
  int find_tries = 0;
  std::uint32_t sent_code = 0;
  std::vector<std::uint8_t> sent_bytes;
  std::uint32_t sent_timeout = 0;
  platform::CopyDataHandler handler;
  platform::MainThreadPost post;

  bool create_mutex(const std::string& name) override {
    calls.push_back("create_mutex " + name);
    return mutex_exists;
  }
  bool find_window(const std::string& window_class, const std::string& title) override {
    if (find_tries++ == 0) calls.push_back("find_window " + window_class + " " + title);
    return find_tries == window_found_on_try;
  }
  void allow_target_foreground() override { calls.push_back("allow_target_foreground"); }
  platform::SendOutcome send_copy_data(std::uint32_t code, std::span<const std::uint8_t> bytes,
                                       std::uint32_t timeout_ms) override {
    calls.push_back("send_copy_data");
    sent_code = code;
    sent_bytes.assign(bytes.begin(), bytes.end());
    sent_timeout = timeout_ms;
    return send_answer;
  }
  std::expected<void, std::string> create_message_window(const std::string& window_class, const std::string& title,
                                                         platform::CopyDataHandler h,
                                                         platform::MainThreadPost p) override {
    calls.push_back("create_message_window " + window_class + " " + title);
    handler = std::move(h);
    post = std::move(p);
    return {};
  }
  void release() override { calls.push_back("release"); }
  std::string current_directory() override { return directory; }
  std::vector<std::string> command_line_arguments() override { return arguments; }
};

struct SingleInstanceOverFake : ::testing::Test {
  std::shared_ptr<FakeInstanceSystem> system = std::make_shared<FakeInstanceSystem>();
  FakeAppHandle app;
  struct Received {
    std::vector<std::string> arguments;
    std::string directory;
  };
  std::vector<Received> received;
  framework::Service service = single_instance_service(
      [this](framework::AppHandle& a, const std::vector<std::string>& args, const std::string& cwd) {
        EXPECT_EQ(&a, &app);
        received.push_back({args, cwd});
      },
      kIdentifier, system);
};

TEST_F(SingleInstanceOverFake, AFirstStartOpensItsWindowAndCallsBackForEachHandOver) {
  ASSERT_TRUE(service.setup(app));
  EXPECT_THAT(app.exit_requests, IsEmpty());
  EXPECT_THAT(system->calls, ElementsAre("create_mutex com.corvela.upplus.ruzudev-sim",
                                         "create_message_window com.corvela.upplus.ruzudev-sic "
                                         "com.corvela.upplus.ruzudev-siw"));
  using namespace std::string_literals;
  EXPECT_EQ(system->handler(1543, bytes_of("/home/caja\0/opt/app\0--autostart"s)), 1);
  EXPECT_EQ(system->handler(1542, bytes_of("/tmp|uno")), 1);
  EXPECT_EQ(system->handler(99, bytes_of("/tmp\0nada"s)), 1);  // answered, nothing else
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].directory, "/home/caja");
  EXPECT_THAT(received[0].arguments, ElementsAre("/opt/app", "--autostart"));
  EXPECT_THAT(received[1].arguments, ElementsAre("uno"));

  // The handler reaches the main thread through the application.
  bool ran = false;
  system->post([&] { ran = true; });
  EXPECT_FALSE(ran);
  EXPECT_EQ(app.run_posted(), 1u);
  EXPECT_TRUE(ran);

  // The lock goes with the service, after every service's exit work.
  EXPECT_FALSE(service.exit);
  service = framework::Service{};
  EXPECT_EQ(system->calls.back(), "release");
}

TEST_F(SingleInstanceOverFake, ASecondStartHandsOverAndEndsWithStatusZero) {
  system->mutex_exists = true;
  system->window_found_on_try = 3;
  ASSERT_TRUE(service.setup(app));
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
  EXPECT_EQ(system->find_tries, 3);
  EXPECT_THAT(system->calls, ElementsAre("create_mutex com.corvela.upplus.ruzudev-sim",
                                         "find_window com.corvela.upplus.ruzudev-sic com.corvela.upplus.ruzudev-siw",
                                         "allow_target_foreground", "send_copy_data", "release"));
  EXPECT_EQ(system->sent_code, 1543u);
  EXPECT_EQ(system->sent_timeout, 10'000u);
  EXPECT_EQ(decode_hand_over(1543, system->sent_bytes), (HandOver{"/srv/tienda", {"/opt/corvela/app", "--x"}}));
  EXPECT_TRUE(received.empty());
}

TEST_F(SingleInstanceOverFake, ASecondStartEndsWithStatusZeroWhateverTheSendDid) {
  system->mutex_exists = true;
  system->window_found_on_try = 1;
  system->send_answer = {false, 0, platform::kErrorTimeout};
  ASSERT_TRUE(service.setup(app));
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
}

TEST_F(SingleInstanceOverFake, ASecondStartThatFindsNoWindowGivesUpAfterFortyLooks) {
  system->mutex_exists = true;
  ASSERT_TRUE(service.setup(app));
  EXPECT_EQ(system->find_tries, 40);
  EXPECT_THAT(system->calls, ::testing::Not(::testing::Contains("send_copy_data")));
  EXPECT_THAT(app.exit_requests, ElementsAre(0));
}

}  // namespace
}  // namespace corvela::services

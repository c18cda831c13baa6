// The scale command against a pseudo-terminal playing the scale, and the open failures of Linux ports.

#include "peripherals/scale_command.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "peripherals/scale_frame.h"
#include "support/linux/serial_pty.h"

namespace corvela::peripherals {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_serial::PseudoTerminal;

// The parameters put the protocol before the baud rate, while ReadScaleRequest holds them the
// other way round.
ReadScaleRequest request_for(std::string port, std::optional<std::string> protocol = std::nullopt,
                             std::optional<std::uint32_t> baud = std::nullopt) {
  return ReadScaleRequest{std::move(port), baud, std::move(protocol)};
}

// Runs the blocking read on its own thread while the test plays the scale. The async policy is
// required: a deferred call would start only at get(), and receive() would wait for a request that
// nobody sends. The request is moved into the task, so it outlives the caller's temporaries. The
// future's destructor waits for the task, so a test that stops early does not leave it running.
std::future<std::expected<ScaleReading, std::string>> start_reading(ReadScaleRequest request) {
  return std::async(std::launch::async, [request = std::move(request)] { return read_scale_weight(request); });
}

// --- Against a pseudo-terminal playing the scale ---------------------------------------------------------

struct ProtocolCase {
  const char* name;
  std::optional<std::string> protocol;
  // The exact bytes the scale must receive.
  std::string request;
};

class ScaleProtocols : public testing::TestWithParam<ProtocolCase> {};

TEST_P(ScaleProtocols, SendsTheRequestOfTheUpperCasedName) {
  PseudoTerminal scale;
  // The port name is trimmed before opening; the protocol name is not.
  auto reading = start_reading(request_for("\u00a0" + scale.port() + " \t", GetParam().protocol));
  // Receiving the request first ensures that the port is open before the reply is sent.
  EXPECT_EQ(scale.receive(), GetParam().request);
  scale.send("ST,GS,+  1.250kg\r\n");
  auto result = reading.get();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->ok);
  EXPECT_EQ(result->weightKg, 1.25);
}

// Names match in any case but are not trimmed, so " METTLER" counts as unknown and gets the
// default request, "P".
INSTANTIATE_TEST_SUITE_P(Table, ScaleProtocols,
                         testing::Values(ProtocolCase{"DefaultIsTorrey", std::nullopt, "P"},
                                         ProtocolCase{"Mettler", "METTLER", "S\r\n"},
                                         ProtocolCase{"MettlerLowerCase", "mettler", "S\r\n"},
                                         ProtocolCase{"GenericLowerCase", "generic", "W\r\n"},
                                         ProtocolCase{"TorreyMixedCase", "Torrey", "P"},
                                         ProtocolCase{"BlankBeforeMettler", " METTLER", "P"},
                                         ProtocolCase{"BlankAfterGeneric", "GENERIC ", "P"},
                                         ProtocolCase{"Empty", "", "P"}, ProtocolCase{"Unknown", "DIGI", "P"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScaleOnPseudoTerminal, LineEndInAChunkEndsTheReadAtOnce) {
  PseudoTerminal scale;
  auto reading = start_reading(request_for(scale.port()));
  ASSERT_EQ(scale.receive(), "P");
  scale.send("ST,GS,+  1.250kg\r\n");
  // Whatever comes later is not part of this reading.
  std::this_thread::sleep_for(150ms);
  // A read that went on past the first line end would have this second weight in raw.
  scale.send("ST,GS,+  9.999kg\r\n");
  auto result = reading.get();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->raw, "ST,GS,+  1.250kg");
  EXPECT_EQ(result->weightKg, 1.25);
  EXPECT_TRUE(result->stable);
  // The port must be released once the reading is over, so that it can be opened again.
  EXPECT_TRUE(scale.host_closed());
}

TEST(ScaleOnPseudoTerminal, ThreeBytesWithLineEndDoNotEndTheRead) {
  PseudoTerminal scale;
  auto reading = start_reading(request_for(scale.port()));
  ASSERT_EQ(scale.receive(), "P");
  // Three bytes are too few for the line end to count, so the read goes on and joins the next
  // chunk. The weight is still 12, because the number ends at the carriage return kept inside raw.
  scale.send("12\r");
  // Long enough for two separate chunks, and shorter than the 300 ms that the next test measures
  // for a read to time out.
  std::this_thread::sleep_for(150ms);
  scale.send("5kg\r\n");
  auto result = reading.get();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->raw, "12\r5kg");
  EXPECT_EQ(result->weightKg, 12.0);
}

TEST(ScaleOnPseudoTerminal, ShortReplyIsParsedAfterTheNextReadTimesOut) {
  PseudoTerminal scale;
  auto reading = start_reading(request_for(scale.port()));
  ASSERT_EQ(scale.receive(), "P");
  // Taken before sending, so the measured time covers the whole wait after the reply.
  const auto sent = Clock::now();
  scale.send("12\r");
  auto result = reading.get();
  EXPECT_GE(Clock::now() - sent, 300ms);  // it waited for one more read to time out
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->raw, "12");
  EXPECT_EQ(result->weightKg, 12.0);
}

// Silence is not a failure of the command: the result holds a value, with ok false and the reason
// in its error field.
TEST(ScaleOnPseudoTerminal, SilentScaleResolvesWithNoReplyAfterTheBudget) {
  PseudoTerminal scale;
  const auto started = Clock::now();
  auto reading = start_reading(request_for(scale.port(), "METTLER"));
  ASSERT_EQ(scale.receive(), "S\r\n");
  auto result = reading.get();
  const auto elapsed = Clock::now() - started;
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(
      encode_scale_reading(*result),
      R"({"ok":false,"weightKg":0.0,"unit":"kg","stable":false,"raw":"","error":"Sin respuesta de la báscula."})");
  EXPECT_GE(elapsed, 1200ms);
  EXPECT_LT(elapsed, 5s);  // about 1.55 s; loose so that a loaded machine does not fail it
  EXPECT_TRUE(scale.host_closed());
}

TEST(ScaleOnPseudoTerminal, EndlessStreamIsCutAtTheBudgetAndParsed) {
  PseudoTerminal scale;
  auto reading = start_reading(request_for(scale.port()));
  ASSERT_EQ(scale.receive(), "P");
  // The clock starts when the request has already arrived and part of the budget may be spent, so
  // the lower bound below is looser than for the silent scale.
  const auto started = Clock::now();
  std::atomic<bool> stop{false};
  std::thread streamer([&] {
    while (!stop) {
      // The chunks have no line end and come too close together for a read to time out, which
      // leaves only the overall budget to stop the reading.
      scale.send("ST GS ");
      std::this_thread::sleep_for(20ms);
    }
  });
  auto result = reading.get();
  const auto elapsed = Clock::now() - started;
  // The thread is stopped and joined before the first ASSERT. A failed ASSERT returns at once, and
  // destroying a thread that is still joinable ends the program.
  stop = true;
  streamer.join();
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(result->error, std::string(kScaleNoNumber));
  // Only the beginning is compared, since the number of chunks received depends on timing.
  EXPECT_TRUE(result->raw.starts_with("ST GS ST GS"));
  EXPECT_GE(elapsed, 1100ms);
  EXPECT_LT(elapsed, 5s);
}

TEST(ScaleOnPseudoTerminal, InvalidUtf8IsReplaced) {
  PseudoTerminal scale;
  auto reading = start_reading(request_for(scale.port()));
  ASSERT_EQ(scale.receive(), "P");
  // The literal is split because a hex escape takes all the hex digits that follow: "\xff1" would
  // be read as a single escape.
  scale.send(
      "\xff"
      "1.5kg \xC3\r\n");
  auto result = reading.get();
  ASSERT_TRUE(result.has_value()) << result.error();
  // The 0xFF and the unfinished 0xC3 each become U+FFFD, EF BF BD in UTF-8, and the number between
  // them is still found.
  EXPECT_EQ(result->raw,
            "\xEF\xBF\xBD"
            "1.5kg \xEF\xBF\xBD");
  EXPECT_EQ(result->weightKg, 1.5);
}

TEST(ScaleOnPseudoTerminal, OtherSideClosingMidReadRejects) {
  PseudoTerminal scale;
  // The port opens trimmed, but the error below repeats it with its leading space.
  const std::string port = " " + scale.port();
  auto reading = start_reading(request_for(port));
  ASSERT_EQ(scale.receive(), "P");
  scale.send("12");
  // Gives the reader time to take "12" before the line drops.
  std::this_thread::sleep_for(100ms);
  scale.hang_up();
  auto result = reading.get();
  // The bytes already received do not count: a hang-up rejects the reading instead of giving a
  // weight of 12.
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), "Error leyendo báscula en " + port + ": Input/output error (os error 5)");
}

struct OpenFailureCase {
  const char* name;
  std::string port;  // "{tmp}" stands for a temporary folder
  // When absent, the message gives the default, 9600.
  std::optional<std::uint32_t> baud;
  std::string description;
};

class ScaleOpenFailures : public testing::TestWithParam<OpenFailureCase> {};

TEST_P(ScaleOpenFailures, RejectNamingThePortAsGiven) {
  // One folder for each case, so that cases running at the same time do not share files.
  const auto folder = std::filesystem::path(testing::TempDir()) / ("scale-open-" + std::string(GetParam().name));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // port is opened.
  std::ofstream(folder / "weights.txt") << "ST,GS,+  1.250kg\r\n";
  std::string port = GetParam().port;
  // 5 is the length of "{tmp}". Rows without it keep their port unchanged.
  if (auto at = port.find("{tmp}"); at != std::string::npos) port.replace(at, 5, folder.string());

  auto result = read_scale_weight(request_for(port, std::nullopt, GetParam().baud));
  ASSERT_FALSE(result.has_value());
  // The port appears exactly as given, blanks included, although it is trimmed for opening: the
  // name of two spaces fails as an empty path but is printed as two spaces.
  EXPECT_EQ(result.error(), "No se pudo abrir el puerto " + port + " a " +
                                std::to_string(GetParam().baud.value_or(9600)) + " bps: " + GetParam().description);
  std::filesystem::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScaleOpenFailures,
    testing::Values(OpenFailureCase{"UnknownPort", " /dev/corvela-no-such-scale ", 4800,
                                    "No such file or directory (os error 2)"},
                    OpenFailureCase{"EmptyName", "  ", std::nullopt, "No such file or directory (os error 2)"},
                    // Only terminals open: a page cannot read a file or another device through the scale.
                    OpenFailureCase{"OrdinaryFile", "{tmp}/weights.txt", std::nullopt,
                                    "Inappropriate ioctl for device (os error 25)"},
                    OpenFailureCase{"CharacterDeviceThatIsNoTerminal", "/dev/null", std::nullopt,
                                    "Inappropriate ioctl for device (os error 25)"},
                    OpenFailureCase{"Folder", "{tmp}", std::nullopt, "Is a directory (os error 21)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvela::peripherals

// The scale command on a COM port of the Wine prefix whose name is linked to a pseudo-terminal playing the
// scale (support/host/pty_scale.cpp): the request of each protocol, a reply, and a scale that stays silent.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <thread>

#include "peripherals/scale_command.h"
#include "peripherals/scale_frame.h"
#include "platform/windows/text_win32.h"

namespace corvela::peripherals {
namespace {

using namespace std::chrono_literals;

// Wine reaches the machine's own paths on drive Z:.
std::string windows_path(std::string unix_path) {
  // Swaps every separator, so /tmp/x comes out as Z:\tmp\x; a path without a leading slash would
  // end up relative to the current folder of Z:.
  for (char& c : unix_path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + unix_path;
}

// nullopt means the file could not be opened, which the polling loops below take as "not there
// yet"; an empty file gives an empty string instead. Binary mode keeps the \r\n of a recorded
// request intact.
std::optional<std::string> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The scale on COM7 for one exchange: linked, answering `reply`, recording the request.
class PtyScale {
 public:
  // Starts the helper process and waits for its .ready file. Each early return leaves ready_
  // false, so a test must assert ready() before it uses the port.
  explicit PtyScale(const std::string& reply) {
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr) return;
    // The process id keeps test programs that run side by side from sharing a record. The helper
    // is given this Unix path, while record_ holds the Windows spelling of it for the file calls
    // here.
    const std::string record = std::string(prefix) + "/pty-scale-" + std::to_string(GetCurrentProcessId());
    record_ = windows_path(record);
    // Objects made one after another in this process use the same two names. A leftover .ready
    // would end the wait below before the new helper is up, and a leftover record would be read as
    // the new request.
    DeleteFileA(record_.c_str());
    DeleteFileA((record_ + ".ready").c_str());
    // Arguments in order: the link to make for COM7, the reply, and the record file. Each is
    // wrapped in plain quotes with no escaping, so a reply must not contain a quote.
    std::string line = std::string("\"") + CORVELA_PTY_SCALE + "\" \"" + prefix + "/dosdevices/com7\" \"" + reply +
                       "\" \"" + record + "\"";
    // CreateProcessW may write into its command line, so it needs this mutable buffer rather than
    // a constant string.
    std::wstring wide = platform::win32::to_wide(line);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, wide.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    // Closing the handles does not stop the helper; it only gives up this side's references to it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (const auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
      if (read_file(record_ + ".ready")) {
        ready_ = true;
        return;
      }
    }
  }
  // Removes the files only; it neither waits for the helper nor ends it.
  ~PtyScale() {
    DeleteFileA(record_.c_str());
    DeleteFileA((record_ + ".ready").c_str());
  }
  PtyScale(const PtyScale&) = delete;
  PtyScale& operator=(const PtyScale&) = delete;

  bool ready() const { return ready_; }
  // What the port sent, once the scale has taken it all.
  std::string request() const {
    // The file's existence is taken as the sign that the request is complete. After 5 s without
    // one, a placeholder text is returned, so the caller's comparison fails with a readable
    // message.
    for (const auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;
         std::this_thread::sleep_for(20ms)) {
      if (auto text = read_file(record_)) return *text;
    }
    return "(nothing recorded)";
  }

 private:
  std::string record_;
  bool ready_ = false;
};

// One row per protocol: name becomes the test's suffix, protocol goes into the request as it is
// (nullopt for none given), and request is the exact bytes expected on the line.
struct ProtocolCase {
  const char* name;
  std::optional<std::string> protocol;
  std::string request;
};

class ScaleOnComPort : public ::testing::TestWithParam<ProtocolCase> {
 protected:
  // A skip in SetUp also keeps the test body from running, so PtyScale is not constructed without
  // a prefix.
  void SetUp() override {
    if (std::getenv("WINEPREFIX") == nullptr) GTEST_SKIP() << "needs the Wine prefix to link a COM port";
  }
};

TEST_P(ScaleOnComPort, SendsTheRequestOfItsProtocolAndReadsTheReply) {
  // The doubled backslashes put the characters \r\n on the helper's command line as text, not as
  // control characters.
  PtyScale scale("ST,GS,+  1.250kg\\r\\n");
  ASSERT_TRUE(scale.ready());
  // The blanks around COM7 belong to the case: the name must still reach the linked port.
  const auto result = read_scale_weight(ReadScaleRequest{" COM7 ", 9600, GetParam().protocol});
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_TRUE(result->ok) << encode_scale_reading(*result);
  // Exact comparison works because 1.25 has an exact binary form.
  EXPECT_EQ(result->weightKg, 1.25);
  EXPECT_EQ(scale.request(), GetParam().request);
}

INSTANTIATE_TEST_SUITE_P(Protocols, ScaleOnComPort,
                         ::testing::Values(ProtocolCase{"Torrey", std::nullopt, "P"},
                                           ProtocolCase{"Mettler", "METTLER", "S\r\n"},
                                           ProtocolCase{"Generic", "generic", "W\r\n"}),
                         [](const auto& info) { return std::string(info.param.name); });

// TEST_F runs this once, outside the parameter list, so GetParam() must not be called here;
// SetUp's skip still applies.
TEST_F(ScaleOnComPort, ASilentScaleIsNoReplyAfterTheReadBudget) {
  PtyScale scale("");
  ASSERT_TRUE(scale.ready());
  const auto started = std::chrono::steady_clock::now();
  const auto result = read_scale_weight(ReadScaleRequest{"COM7", std::nullopt, "METTLER"});
  const auto elapsed = std::chrono::steady_clock::now() - started;
  // Silence is a reading with ok false, not an error of the call, hence the check for a value
  // first.
  ASSERT_TRUE(result.has_value()) << result.error();
  EXPECT_EQ(
      encode_scale_reading(*result),
      R"({"ok":false,"weightKg":0.0,"unit":"kg","stable":false,"raw":"","error":"Sin respuesta de la báscula."})");
  EXPECT_EQ(scale.request(), "S\r\n");
  // The lower bound shows that the call really waited for a reply; the upper one only catches a
  // wait that does not end.
  EXPECT_GE(elapsed, 1200ms);
  EXPECT_LT(elapsed, 5s);
}

}  // namespace
}  // namespace corvela::peripherals

// Windows command-line quoting and splitting against the system's own reader, CommandLineToArgvW.

#include <windows.h>

#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/command_line.h"
#include "platform/windows/text_win32.h"

namespace corvela::platform {
namespace {

// The reference answer: the system's own split, converted to UTF-8 for comparison. The array and
// its strings are one block, so they are copied out before the single LocalFree.
std::vector<std::string> system_split(const std::string& line) {
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(win32::to_wide(line).c_str(), &count);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(win32::to_utf8(args[i]));
  LocalFree(args);
  return out;
}

// The hard cases are backslashes that meet a quote. In a\\\"b the three backslashes must be
// written as seven, two for each and one for the quote. A trailing backslash in an argument that
// needs quotes must be doubled, or it would escape the closing quote.
const std::vector<std::string> kArguments{
    "--autostart",
    "",
    " ",
    "dos palabras",
    "con\ttab",
    "comilla\"dentro",
    "\"",
    "\\",
    "barra\\final\\",
    "C:\\Program Files\\Corvela Up+\\",
    "\\\\servidor\\caja\\\"",
    "a\\\\\\\"b",
    "ñandú €",
    "%APPDATA%",
};

TEST(WindowsCommandLine, EveryQuotedArgumentReadsBackAsItWasThroughTheSystem) {
  // The program name is quoted by hand because the first item is read by its own rule, in which
  // backslashes are literal.
  std::string line = "\"C:\\Program Files\\Corvela Up+\\corvela-up-plus-desktop.exe\"";
  for (const std::string& arg : kArguments) line += " " + quote_windows_argument(arg);
  std::vector<std::string> expected{"C:\\Program Files\\Corvela Up+\\corvela-up-plus-desktop.exe"};
  expected.insert(expected.end(), kArguments.begin(), kArguments.end());
  // Checked against both readers, so a mistake shared by the quoting and the splitting cannot
  // cancel itself out.
  EXPECT_EQ(system_split(line), expected);
  EXPECT_EQ(split_windows_command_line(line), expected);
}

TEST(WindowsCommandLine, SplittingAgreesWithTheSystemOnLinesItDidNotWrite) {
  const std::vector<std::string> lines{
      "corvela.exe",
      "corvela.exe   --autostart  ",
      "\"C:\\Program Files\\corvela.exe\"--autostart",
      "C:\\corvela.exe \"sin cerrar",
      "C:\\corvela.exe a\\\\\\\"b \"c d\"e \\\\\"f g\"",
      "C:\\corvela.exe \"\" \"\"\"\"",
      "\"C:\\dir\\\" arg",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_EQ(split_windows_command_line(line), system_split(line));
  }
}

}  // namespace
}  // namespace corvela::platform

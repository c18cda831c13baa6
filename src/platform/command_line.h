#pragma once
// Windows command-line quoting, shared by the start-with-session entry that writes a command line and the
// Linux layer that reads one back. Plain text work: no OS calls.

#include <string>
#include <string_view>
#include <vector>

namespace corvela::platform {

// The argument as the Windows rules read it back: as it is when it is not empty and holds no blank, tab or
// double quote; else in double quotes, a run of backslashes doubled before a quote (which gets one more)
// and at the end.
std::string quote_windows_argument(std::string_view arg);

// A command line split into its arguments by CommandLineToArgvW's rules (the program path first).
std::vector<std::string> split_windows_command_line(std::string_view line);

}  // namespace corvela::platform

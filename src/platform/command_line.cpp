#include "platform/command_line.h"

namespace corvela::platform {

std::string quote_windows_argument(std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string_view::npos) return std::string(arg);
  std::string out = "\"";
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

// CommandLineToArgvW's rules: the program path runs to the next double quote when it starts with one (no
// escapes), else to the first blank; then 2n backslashes before a quote are n and the quote opens or
// closes quoting (in a run of quotes, each third one is a literal quote), 2n+1 are n and a literal quote,
// backslashes elsewhere are themselves.
std::vector<std::string> split_windows_command_line(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  std::string program;
  if (i < line.size() && line[i] == '"') {
    const std::size_t close = line.find('"', 1);
    program = std::string(line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    i = close == std::string_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') program += line[i++];
  }
  args.push_back(std::move(program));

  std::string current;
  bool in_arg = false;
  bool quoted = false;
  while (i < line.size()) {
    const char c = line[i];
    if (c == '\\') {
      std::size_t run = 0;
      while (i < line.size() && line[i] == '\\') ++run, ++i;
      if (i < line.size() && line[i] == '"') {
        current.append(run / 2, '\\');
        if (run % 2 == 1) {
          current += '"';
          ++i;
        }
      } else {
        current.append(run, '\\');
      }
      in_arg = true;
      continue;
    }
    if (c == '"') {
      // A run of quotes: with the one that opened quoting, every third is a literal quote, and quoting is
      // on after the run when one is left over.
      int quotes = quoted ? 2 : 1;
      for (++i; i < line.size() && line[i] == '"'; ++i) {
        if (++quotes == 3) {
          current += '"';
          quotes = 0;
        }
      }
      quoted = quotes == 1;
      in_arg = true;
      continue;
    }
    if ((c == ' ' || c == '\t') && !quoted) {
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else {
      current += c;
      in_arg = true;
    }
    ++i;
  }
  if (in_arg) args.push_back(std::move(current));
  return args;
}

}  // namespace corvela::platform

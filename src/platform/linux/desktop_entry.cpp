// The Desktop Entry text of an autostart entry
// (https://specifications.freedesktop.org/desktop-entry-spec/): the Exec quoting and escapes, and reading
// and writing the keys the start-with-session registry uses.

#include "platform/linux/desktop_entry.h"

#include "platform/command_line.h"

namespace corvela::platform {

namespace {

// Converts a Windows command line to an Exec value and back, and parses and formats the entry text
// around it. Encoding has two layers: quote_exec_argument works on single arguments, then
// escape_string_value on the joined line; split_exec undoes them in reverse order.
// DesktopEntry::exec holds the encoded form throughout: parse_desktop_entry stores it undecoded
// and format_desktop_entry writes it unchanged, so a new value has to come through
// exec_from_command_line first.
std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// Characters that make the Desktop Entry rules quote an argument.
constexpr std::string_view kExecReserved = " \t\n\"'\\><~|&;$*?#()`";

std::string quote_exec_argument(const std::string& arg) {
  std::string escaped;
  for (const char c : arg) {
    if (c == '%') {
      escaped += "%%";  // a lone % would start a field code
    } else {
      escaped += c;
    }
  }
  // An empty argument must still be quoted: as bare text it would vanish between the separating
  // spaces.
  if (!escaped.empty() && escaped.find_first_of(kExecReserved) == std::string::npos) return escaped;
  std::string out = "\"";
  for (const char c : escaped) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

// The general escapes of a string value, applied after the quoting.
std::string escape_string_value(std::string_view text) {
  // Backslashes are doubled a second time here: the argument C:\a b is quoted as "C:\\a b" and
  // stored as "C:\\\\a b". A raw newline would end the key's line, so it becomes two visible
  // characters.
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// One pass from left to right, so a doubled backslash followed by n gives a backslash and an n,
// not a newline. A lone backslash at the end is kept.
std::string unescape_string_value(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (const char next = text[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // Unknown escapes keep their backslash, because split_exec may still need it, as in \" or
        // \$.
        out += '\\';
        out += next;
    }
  }
  return out;
}

}  // namespace

RegistryResult<std::string> exec_from_command_line(std::string_view line) {
  for (const char c : line) {
    // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative where char is signed and fall
    // below 0x20. Tab, newline and carriage return pass because escape_string_value can write
    // them.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t' && c != '\n' && c != '\r') || byte == 0x7f) {
      return std::unexpected(
          RegistryError{kRegistryInvalidParameter, "a desktop entry cannot hold control characters"});
    }
  }
  std::string exec;
  for (const std::string& arg : split_windows_command_line(line)) {
    if (!exec.empty()) exec += ' ';
    exec += quote_exec_argument(arg);
  }
  return escape_string_value(exec);
}

std::optional<std::vector<std::string>> split_exec(std::string_view value) {
  const std::string text = unescape_string_value(value);
  std::vector<std::string> args;
  std::string current;
  // Kept apart from current being empty, so that "" yields an empty argument. Quotes may also open
  // mid-argument: a"b c"d gives ab cd.
  bool in_arg = false;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // Inside quotes a backslash escapes just these four characters; before anything else, and
      // outside quotes, it is literal.
      if (c == '\\' && i + 1 < text.size() && std::string_view("\"`$\\").find(text[i + 1]) != std::string_view::npos) {
        current += text[++i];
      } else if (c == '"') {
        quoted = false;
      } else {
        current += c;
      }
    } else if (c == ' ' || c == '\t' || c == '\n') {
      if (in_arg) args.push_back(std::move(current));
      current.clear();
      in_arg = false;
    } else if (c == '"') {
      quoted = true;
      in_arg = true;
    } else {
      current += c;
      in_arg = true;
    }
  }
  if (quoted) return std::nullopt;
  if (in_arg) args.push_back(std::move(current));
  for (std::string& arg : args) {
    std::string plain;
    for (std::size_t i = 0; i < arg.size(); ++i) {
      plain += arg[i];
      // Skips the second % of a pair, so 50%% becomes 50%; a field code such as %f stays as it is.
      if (arg[i] == '%' && i + 1 < arg.size() && arg[i + 1] == '%') ++i;
    }
    arg = std::move(plain);
  }
  if (args.empty()) return std::nullopt;
  return args;
}

DesktopEntry parse_desktop_entry(std::string_view contents) {
  DesktopEntry entry;
  bool in_main_group = false;
  std::string_view rest(contents);
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = trim_blanks(rest.substr(0, end));
    // Consumes the newline too, so each pass shortens rest and the loop ends even without a final
    // newline.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '[') {
      in_main_group = line == "[Desktop Entry]";
      continue;
    }
    // Splits at the first equals sign; later ones belong to the value.
    const std::size_t equals = line.find('=');
    if (!in_main_group || equals == std::string_view::npos) continue;
    const std::string_view key = trim_blanks(line.substr(0, equals));
    const std::string_view value = trim_blanks(line.substr(equals + 1));
    if (key == "Exec") {
      // A repeated key overwrites the earlier one.
      entry.exec = std::string(value);
    } else if (key == "Hidden") {
      // Any value but exactly "true" counts as false, while a missing key leaves the optional
      // empty.
      entry.hidden = value == "true";
    } else if (key == "X-GNOME-Autostart-enabled") {
      entry.autostart_enabled = value == "true";
    }
  }
  return entry;
}

std::string format_desktop_entry(std::string_view name, const DesktopEntry& entry) {
  std::string contents = "[Desktop Entry]\nType=Application\nName=" + escape_string_value(name) + "\n";
  // Not escaped again, unlike the name: a second pass would double its backslashes.
  if (entry.exec) contents += "Exec=" + *entry.exec + "\n";
  if (entry.hidden) contents += std::string("Hidden=") + (*entry.hidden ? "true" : "false") + "\n";
  if (entry.autostart_enabled) {
    contents += std::string("X-GNOME-Autostart-enabled=") + (*entry.autostart_enabled ? "true" : "false") + "\n";
  }
  return contents;
}

}  // namespace corvela::platform

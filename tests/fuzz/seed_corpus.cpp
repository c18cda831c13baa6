// Writes a fuzz target's seed corpus, one file per seed, from the hand-written seeds beside the targets and
// from the conformance data the unit tests use:
//
//   fuzz_seed_corpus <output folder> <source>...
//
// where a source is one of
//   lines:<file>             one seed per line; "#" starts a comment line; \n \r \t \0 \\ and \xHH escapes
//   url-inputs:<file>        urltestdata.json: each input, alone and with its base after a NUL
//   hosts:<file>             urltestdata.json: each expected hostname, and each input's text
//   toascii:<file>           toascii.json: each input
//   pattern-strings:<file>   urlpatterntestdata.json: "\x00" or "\x01" (ignoreCase), the constructor string,
//                            NUL and each input string, NUL and the base when there is one
// Seeds that come out the same are written once. The folder is emptied first.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string unescape(std::string_view line) {
  std::string out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 == line.size()) {
      out += line[i];
      continue;
    }
    const char c = line[++i];
    switch (c) {
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        if (i + 2 < line.size()) {
          out += static_cast<char>(std::stoi(std::string(line.substr(i + 1, 2)), nullptr, 16));
          i += 2;
        }
        break;
      default:
        out += c;
        break;
    }
  }
  return out;
}

void add_lines(const std::string& path, std::set<std::string>& seeds) {
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) {
    if (line.empty() || line.front() == '#') continue;
    seeds.insert(unescape(line));
  }
}

// The code unit of the \uXXXX escape at text[i], if there is one there.
std::optional<unsigned> escape_at(const std::string& text, std::size_t i) {
  if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return std::nullopt;
  unsigned value = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const char c = text[k];
    const int digit = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

// The test data spells lone surrogates as escapes, which no UTF-8 text holds: they become U+FFFD, as a
// page's text would reach the host.
json read_json(const std::string& path) {
  std::string text = read_file(path);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += "\\\\";
      ++i;
      continue;
    }
    const std::optional<unsigned> unit = escape_at(text, i);
    if (unit && *unit >= 0xD800 && *unit <= 0xDFFF) {
      const std::optional<unsigned> next = escape_at(text, i + 6);
      if (*unit <= 0xDBFF && next && *next >= 0xDC00 && *next <= 0xDFFF) {
        out.append(text, i, 12);
        i += 11;
      } else {
        out += "\\uFFFD";
        i += 5;
      }
      continue;
    }
    out += text[i];
  }
  return json::parse(out);
}

void add_url_inputs(const std::string& path, std::set<std::string>& seeds) {
  for (const json& c : read_json(path)) {
    if (!c.is_object() || !c.contains("input")) continue;
    const std::string input = c["input"].get<std::string>();
    seeds.insert(input);
    if (c.contains("base") && c["base"].is_string()) seeds.insert(input + '\0' + c["base"].get<std::string>());
  }
}

void add_hosts(const std::string& path, std::set<std::string>& seeds) {
  for (const json& c : read_json(path)) {
    if (!c.is_object()) continue;
    if (c.contains("hostname") && c["hostname"].is_string()) seeds.insert(c["hostname"].get<std::string>());
    if (c.contains("input")) seeds.insert(c["input"].get<std::string>());
  }
}

void add_toascii(const std::string& path, std::set<std::string>& seeds) {
  for (const json& c : read_json(path)) {
    if (c.is_object() && c.contains("input")) seeds.insert(c["input"].get<std::string>());
  }
}

void add_pattern_strings(const std::string& path, std::set<std::string>& seeds) {
  for (const json& c : read_json(path)) {
    if (!c.is_object() || !c.contains("pattern")) continue;
    const json& pattern = c["pattern"];
    if (pattern.empty() || !pattern[0].is_string()) continue;
    std::string base;
    bool ignore_case = false;
    for (std::size_t i = 1; i < pattern.size(); ++i) {
      if (pattern[i].is_string()) base = pattern[i].get<std::string>();
      if (pattern[i].is_object() && pattern[i].value("ignoreCase", false)) ignore_case = true;
    }
    const std::string head = std::string(1, ignore_case ? '\x01' : '\x00') + pattern[0].get<std::string>();
    seeds.insert(head);
    if (!c.contains("inputs")) continue;
    for (const json& input : c["inputs"]) {
      if (!input.is_string()) continue;
      std::string seed = head + '\0' + input.get<std::string>();
      if (!base.empty()) seed += '\0' + base;
      seeds.insert(seed);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: fuzz_seed_corpus <output folder> <kind>:<file>...\n";
    return 2;
  }
  try {
    std::set<std::string> seeds;
    for (int i = 2; i < argc; ++i) {
      const std::string_view source = argv[i];
      const std::size_t colon = source.find(':');
      const std::string kind(source.substr(0, colon));
      const std::string file(source.substr(colon + 1));
      if (kind == "lines") {
        add_lines(file, seeds);
      } else if (kind == "url-inputs") {
        add_url_inputs(file, seeds);
      } else if (kind == "hosts") {
        add_hosts(file, seeds);
      } else if (kind == "toascii") {
        add_toascii(file, seeds);
      } else if (kind == "pattern-strings") {
        add_pattern_strings(file, seeds);
      } else {
        throw std::runtime_error("unknown seed source " + std::string(source));
      }
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::size_t n = 0;
    for (const std::string& seed : seeds) {
      char name[32];
      std::snprintf(name, sizeof name, "seed-%05zu", n++);
      std::ofstream(folder / name, std::ios::binary) << seed;
    }
  } catch (const std::exception& e) {
    std::cerr << "fuzz_seed_corpus: " << e.what() << "\n";
    return 1;
  }
  return 0;
}

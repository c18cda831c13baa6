#include "json/read.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <system_error>

#include "text/utf8.h"

namespace corvela::json {

namespace {

constexpr std::string_view kNotJson = "the payload is not valid JSON";

std::string too_deep_text(int max_depth) { return "JSON nested deeper than " + std::to_string(max_depth) + " levels"; }

// The deepest nesting of arrays and objects in the text, counted outside string literals. A malformed text
// may be miscounted; it only decides which of the two refusals a malformed text gets.
int nesting_depth(std::string_view text, int stop_at) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest && (deepest = depth) > stop_at) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::uint32_t hex4(std::string_view s, std::size_t at) {
  std::uint32_t cp = 0;
  for (std::size_t k = 0; k < 4; ++k) cp = cp * 16 + static_cast<std::uint32_t>(hex_value(s[at + k]));
  return cp;
}

// The value of a string literal's content that the scanner has already checked.
void unescape(std::string_view raw, std::string& out) {
  out.clear();
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    const char e = raw[++i];
    switch (e) {
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'n':
        out.push_back('\n');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'u': {
        std::uint32_t cp = hex4(raw, i + 1);
        i += 4;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          const std::uint32_t low = hex4(raw, i + 3);
          i += 6;
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        text::append_utf8(out, cp);
        break;
      }
      default:  // '"', '\\', '/'
        out.push_back(e);
        break;
    }
  }
}

// The double a fraction or exponent number denotes, as strtod gives it, or nothing when it is too large for
// a double (the JSON library refuses such a number). Too small is a zero of the number's sign.
std::optional<double> to_double(std::string_view lexeme) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  (void)end;
  if (ec != std::errc::result_out_of_range) return value;
  const bool negative = lexeme.front() == '-';
  std::string_view digits = lexeme.substr(negative ? 1 : 0);
  long exponent = 0;
  if (const std::size_t e = digits.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view exp = digits.substr(e + 1);
    const bool exp_negative = !exp.empty() && exp.front() == '-';
    if (!exp.empty() && (exp.front() == '-' || exp.front() == '+')) exp.remove_prefix(1);
    for (const char c : exp) exponent = std::min<long>(exponent * 10 + (c - '0'), 1'000'000);
    if (exp_negative) exponent = -exponent;
    digits = digits.substr(0, e);
  }
  // The position of the first significant digit decides between too large and too small.
  long magnitude = 0;
  if (digits.front() != '0') {
    magnitude = static_cast<long>(digits.find('.') == std::string_view::npos ? digits.size() : digits.find('.'));
  } else if (digits.size() > 2) {
    magnitude = -static_cast<long>(digits.find_first_not_of('0', 2) - 2);
  }
  if (magnitude + exponent > 0) return std::nullopt;
  return negative ? -0.0 : 0.0;
}

enum class Keep : std::uint8_t { Nothing, Kind, Wanted };

struct Parser {
  Parser(std::string_view text_, int max_depth_, Wanted wanted_ = {})
      : text(text_), max_depth(max_depth_), wanted(wanted_) {}

  std::string_view text;
  int max_depth;
  Wanted wanted;
  std::size_t pos = 0;
  bool too_deep = false;
  std::string name;  // an escaped member name, unescaped for comparison

  void skip_whitespace() {
    while (pos < text.size()) {
      const char c = text[pos];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos;
    }
  }

  bool next_is(char c) const { return pos < text.size() && text[pos] == c; }

  // A string literal at pos: checked, and its raw content given with whether it holds escapes.
  bool scan_string(std::string_view& raw, bool& escaped) {
    const std::size_t begin = ++pos;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = begin;
    escaped = false;
    while (true) {
      while (i < n && p[i] >= 0x20 && p[i] < 0x80 && p[i] != '"' && p[i] != '\\') ++i;
      if (i >= n) return false;
      const unsigned char c = p[i];
      if (c == '"') {
        raw = text.substr(begin, i - begin);
        pos = i + 1;
        return true;
      }
      if (c == '\\') {
        escaped = true;
        if (i + 1 >= n) return false;
        switch (p[i + 1]) {
          case '"':
          case '\\':
          case '/':
          case 'b':
          case 'f':
          case 'n':
          case 'r':
          case 't':
            i += 2;
            continue;
          case 'u':
            break;
          default:
            return false;
        }
        if (!is_hex4(i + 2)) return false;
        const std::uint32_t cp = hex4(text, i + 2);
        i += 6;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          // A high surrogate must be followed by the escape of a low one.
          if (i + 1 >= n || p[i] != '\\' || p[i + 1] != 'u' || !is_hex4(i + 2)) return false;
          const std::uint32_t low = hex4(text, i + 2);
          if (low < 0xDC00 || low > 0xDFFF) return false;
          i += 6;
        }
        continue;
      }
      if (c < 0x20) return false;
      const text::Utf8Sequence sequence = text::decode_utf8(text, i);
      if (!sequence.valid) return false;
      i += sequence.length;
    }
  }

  bool is_hex4(std::size_t at) const {
    if (at + 4 > text.size()) return false;
    for (std::size_t k = 0; k < 4; ++k) {
      if (hex_value(text[at + k]) < 0) return false;
    }
    return true;
  }

  bool literal(std::string_view word) {
    if (text.substr(pos, word.size()) != word) return false;
    pos += word.size();
    return true;
  }

  bool number(Node* out) {
    const std::size_t begin = pos;
    const std::size_t n = text.size();
    const bool negative = next_is('-');
    if (negative) ++pos;
    if (next_is('0')) {
      ++pos;
    } else if (pos < n && text[pos] >= '1' && text[pos] <= '9') {
      while (pos < n && is_digit(text[pos])) ++pos;
    } else {
      return false;
    }
    const std::size_t integer_end = pos;
    bool integral = true;
    if (next_is('.')) {
      integral = false;
      ++pos;
      if (pos >= n || !is_digit(text[pos])) return false;
      while (pos < n && is_digit(text[pos])) ++pos;
    }
    if (next_is('e') || next_is('E')) {
      integral = false;
      ++pos;
      if (next_is('+') || next_is('-')) ++pos;
      if (pos >= n || !is_digit(text[pos])) return false;
      while (pos < n && is_digit(text[pos])) ++pos;
    }
    const std::string_view lexeme = text.substr(begin, pos - begin);
    if (!integral) {
      const std::optional<double> number = to_double(lexeme);
      if (!number) return false;
      if (out != nullptr) {
        out->kind = Node::Kind::Float;
        out->number = *number;
      }
      return true;
    }
    if (out == nullptr) return true;
    out->kind = Node::Kind::Integer;
    std::uint64_t magnitude = 0;
    bool beyond = false;
    for (std::size_t i = begin + (negative ? 1 : 0); i < integer_end; ++i) {
      const auto digit = static_cast<std::uint64_t>(text[i] - '0');
      if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
        beyond = true;
        break;
      }
      magnitude = magnitude * 10 + digit;
    }
    if (negative && magnitude > (std::uint64_t{1} << 63)) beyond = true;
    if (beyond) {
      out->beyond_64_bits = true;
      out->negative = negative;
      out->text.assign(lexeme);
    } else {
      out->negative = negative && magnitude != 0;  // -0 is the integer 0
      out->magnitude = magnitude;
    }
    return true;
  }

  bool value(int depth, Keep keep, Node* out) {
    if (pos >= text.size()) return false;
    switch (text[pos]) {
      case '{':
        return object(depth + 1, keep, out);
      case '[':
        return array(depth + 1, keep, out);
      case '"': {
        std::string_view raw;
        bool escaped = false;
        if (!scan_string(raw, escaped)) return false;
        if (out != nullptr) {
          out->kind = Node::Kind::String;
          if (escaped) {
            unescape(raw, out->text);
          } else {
            out->text.assign(raw);
          }
        }
        return true;
      }
      case 't':
      case 'f': {
        const bool b = text[pos] == 't';
        if (!literal(b ? "true" : "false")) return false;
        if (out != nullptr) {
          out->kind = Node::Kind::Boolean;
          out->boolean = b;
        }
        return true;
      }
      case 'n':
        if (!literal("null")) return false;
        if (out != nullptr) out->kind = Node::Kind::Null;
        return true;
      default:
        return number(out);
    }
  }

  // The name of the member just scanned, unescaped only when it holds escapes.
  std::string_view member_name(std::string_view raw, bool escaped) {
    if (!escaped) return raw;
    unescape(raw, name);
    return name;
  }

  bool is_wanted(std::string_view member) const {
    return std::find(wanted.begin(), wanted.end(), member) != wanted.end();
  }

  // Calls on_member(raw name, escaped) with pos at each member's value; it must read the value.
  template <class OnMember>
  bool members(int depth, OnMember on_member) {
    if (depth > max_depth) {
      too_deep = true;
      return false;
    }
    ++pos;  // '{'
    skip_whitespace();
    if (next_is('}')) {
      ++pos;
      return true;
    }
    while (true) {
      skip_whitespace();
      if (!next_is('"')) return false;
      std::string_view raw;
      bool escaped = false;
      if (!scan_string(raw, escaped)) return false;
      skip_whitespace();
      if (!next_is(':')) return false;
      ++pos;
      skip_whitespace();
      if (!on_member(raw, escaped)) return false;
      skip_whitespace();
      if (next_is(',')) {
        ++pos;
        continue;
      }
      if (next_is('}')) {
        ++pos;
        return true;
      }
      return false;
    }
  }

  bool object(int depth, Keep keep, Node* out) {
    if (out != nullptr) out->kind = Node::Kind::Object;
    const bool keeping = keep == Keep::Wanted && !wanted.empty();
    const bool ok = members(depth, [&](std::string_view raw, bool escaped) {
      if (!keeping) return value(depth, Keep::Nothing, nullptr);
      const std::string_view member = member_name(raw, escaped);
      if (!is_wanted(member)) return value(depth, Keep::Nothing, nullptr);
      auto slot = std::find_if(out->members.begin(), out->members.end(),
                               [&](const NodeMember& kept) { return kept.name == member; });
      if (slot == out->members.end()) {
        out->members.push_back(NodeMember{std::string(member), Node{}});
        slot = out->members.end() - 1;
      } else {
        slot->value = Node{};  // the last of equal names is the one kept
      }
      return value(depth, Keep::Kind, &slot->value);
    });
    if (ok && keeping) {
      std::sort(out->members.begin(), out->members.end(),
                [](const NodeMember& a, const NodeMember& b) { return a.name < b.name; });
    }
    return ok;
  }

  bool array(int depth, Keep keep, Node* out) {
    if (depth > max_depth) {
      too_deep = true;
      return false;
    }
    if (out != nullptr) out->kind = Node::Kind::Array;
    ++pos;  // '['
    skip_whitespace();
    if (next_is(']')) {
      ++pos;
      return true;
    }
    std::size_t count = 0;
    while (true) {
      skip_whitespace();
      bool ok = false;
      if (keep == Keep::Wanted && count < wanted.size()) {
        out->elements.emplace_back();
        ok = value(depth, Keep::Kind, &out->elements.back());
      } else {
        ok = value(depth, Keep::Nothing, nullptr);
      }
      if (!ok) return false;
      ++count;
      skip_whitespace();
      if (next_is(',')) {
        ++pos;
        continue;
      }
      if (!next_is(']')) return false;
      ++pos;
      if (out != nullptr) out->length = count;
      return true;
    }
  }

  // Runs one document: the byte order mark, the root value read by `root`, and nothing after it.
  template <class Root>
  std::optional<std::string> document(Root root) {
    if (text.starts_with('\xEF')) {
      if (!text.starts_with("\xEF\xBB\xBF")) return refusal();
      pos = 3;
    }
    skip_whitespace();
    if (!root()) return refusal();
    skip_whitespace();
    if (pos == text.size()) return std::nullopt;
    // As for the JSON library, a NUL byte where the next token would start ends the text.
    if (text[pos] != '\0') return refusal();
    if (nesting_depth(text, max_depth) > max_depth) return too_deep_text(max_depth);
    return std::nullopt;
  }

  std::string refusal() const {
    if (too_deep || nesting_depth(text, max_depth) > max_depth) return too_deep_text(max_depth);
    return std::string(kNotJson);
  }
};

}  // namespace

std::optional<std::string> check_document(std::string_view text, int max_depth) {
  Parser parser(text, max_depth);
  return parser.document([&] { return parser.value(0, Keep::Nothing, nullptr); });
}

std::expected<Node, std::string> read_document(std::string_view text, Wanted wanted, int max_depth) {
  Parser parser(text, max_depth, wanted);
  Node node;
  if (auto refused = parser.document([&] { return parser.value(0, Keep::Wanted, &node); })) {
    return std::unexpected(std::move(*refused));
  }
  return node;
}

std::expected<std::optional<Node>, std::string> read_member(std::string_view text, std::string_view key, Wanted wanted,
                                                            int max_depth) {
  Parser parser(text, max_depth, wanted);
  std::optional<Node> found;
  auto root = [&] {
    if (!parser.next_is('{')) return parser.value(0, Keep::Nothing, nullptr);
    return parser.members(1, [&](std::string_view raw, bool escaped) {
      if (parser.member_name(raw, escaped) != key) return parser.value(1, Keep::Nothing, nullptr);
      found.emplace();  // the last of equal names is the one kept
      return parser.value(1, Keep::Wanted, &*found);
    });
  };
  if (auto refused = parser.document(root)) return std::unexpected(std::move(*refused));
  return found;
}

}  // namespace corvela::json

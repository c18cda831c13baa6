/*
 * Rewrites the regular expression of a pattern group as std::regex source in wide characters,
 * refusing with a message what the engine or this grammar does not take. Translator is a recursive
 * descent parser: disjunction, alternative and term consume src_ through pos_ and append to out_,
 * and a failure stores message_ and unwinds through false or nullopt. Character classes are
 * computed as CodePointSet values first and then written as one bracket list. Under ignore case
 * literals and sets are folded here, so the subject must be folded too before matching. The
 * functions at the end produce the text for literals and wildcards.
 */
#include "url/pattern_regexp.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "url/pattern_case_fold.h"
#include "url/pattern_code_point_set.h"
#include "url/pattern_text.h"
#include "url/pattern_wregex.h"

namespace corvela::url::pattern {
namespace {

// Nesting of groups and classes beyond this is refused: both our parser and the std::regex
// compiler recurse once per level.
constexpr std::size_t kMaxNesting = 32;
// Counted repetitions are expanded by the std::regex compiler; bound them.
constexpr unsigned long kMaxRepetition = 1000;

CodePointSet digit_set() { return CodePointSet::range(U'0', U'9'); }
// Under ignore case the word characters also take the two code points that fold into them
// (U+017F LATIN SMALL LETTER LONG S, U+212A KELVIN SIGN), so that "\W" matches neither "s" nor "k".
CodePointSet word_set(bool ignore_case) {
  CodePointSet s = CodePointSet::range(U'a', U'z');
  s.add(U'A', U'Z');
  s.add(U'0', U'9');
  s.add(U'_', U'_');
  if (ignore_case) {
    s.add(0x017F, 0x017F);
    s.add(0x212A, 0x212A);
  }
  return s;
}
CodePointSet space_set() {
  CodePointSet s;
  for (const char32_t c : std::u32string_view(U"\t\n\v\f\r \u00A0\u1680\u2028\u2029\u202F\u205F\u3000\uFEFF"))
    s.add(c, c);
  s.add(0x2000, 0x200A);
  return s;
}
CodePointSet line_terminators() {
  CodePointSet s;
  for (const char32_t c : std::u32string_view(U"\n\r\u2028\u2029")) s.add(c, c);
  return s;
}

void append_unit_escape(std::wstring& out, char32_t c) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<wchar_t>(kHex[(c >> shift) & 0xF]));
}

// A code point outside a class: syntax characters get a backslash, controls a \u escape.
void append_literal(std::wstring& out, char32_t c) {
  if (c < 0x20 || c == 0x7F) {
    append_unit_escape(out, c);
    return;
  }
  if (std::u32string_view(U"^$\\.*+?()[]{}|/").find(c) != std::u32string_view::npos) out.push_back(L'\\');
  out.push_back(to_regex_unit(c));
}

// A class has its own special characters: "^", "-" and the brackets need a backslash here, while
// "." and "*" stand for themselves.
void append_class_member(std::wstring& out, char32_t c) {
  if (c < 0x20 || c == 0x7F) {
    append_unit_escape(out, c);
    return;
  }
  if (std::u32string_view(U"\\]^-[").find(c) != std::u32string_view::npos) out.push_back(L'\\');
  out.push_back(to_regex_unit(c));
}

// Flattens the set to one bracket expression: a to c plus x give "[a-cx]". With folded_subject a
// set of several ranges first goes through compact_for_folded_subject; the inner call leaves the
// flag off, so the recursion is one level deep.
std::wstring class_text(const CodePointSet& set, bool folded_subject = false) {
  if (folded_subject && set.ranges().size() > 1) return class_text(compact_for_folded_subject(set));
  std::wstring out;
  if (set.ranges().empty()) {
    // Matches nothing: the complement of every code point.
    out = L"[^\\u0000-";
    out.push_back(to_regex_unit(kMaxCodePoint));
    out += L"]";
    return out;
  }
  out = L"[";
  for (const auto& [lo, hi] : set.ranges()) {
    append_class_member(out, lo);
    if (hi != lo) {
      out.push_back(L'-');
      append_class_member(out, hi);
    }
  }
  out += L"]";
  return out;
}

bool is_syntax_character(char32_t c) {
  return std::u32string_view(U"^$\\.*+?()[]{}|").find(c) != std::u32string_view::npos;
}

class Translator {
 public:
  Translator(std::u32string_view source, const RegexpContext& context) : src_(source), ctx_(context) {}

  std::expected<std::wstring, std::string> run() {
    if (!disjunction(0)) return std::unexpected(message_);
    // disjunction stops at a ")" that it did not open, so input left over here means an unmatched
    // one.
    if (pos_ != src_.size()) return error("un \")\" de más");
    return std::move(out_);
  }

 private:
  bool at_end() const { return pos_ >= src_.size(); }
  // The 0 returned past the end looks the same as a real U+0000 in the source; at_end() is what
  // tells them apart.
  char32_t peek(std::size_t ahead = 0) const { return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : 0; }
  bool starts_with(std::u32string_view s) const { return src_.substr(pos_).starts_with(s); }

  std::unexpected<std::string> error(const std::string& what) {
    message_ = what;
    return std::unexpected(message_);
  }
  bool fail(const std::string& what) {
    message_ = what;
    return false;
  }
  bool unsupported(const std::string& what) {
    return fail(what + " no está disponible en el motor de expresiones regulares");
  }

  // depth is 0 at the top level and grows by one per group or class, so 32 nested groups pass and
  // the next one is refused. An empty alternative is accepted, as in "a|".
  bool disjunction(std::size_t depth) {
    if (depth > kMaxNesting) return fail("la expresión regular está demasiado anidada");
    if (!alternative(depth)) return false;
    while (peek() == U'|' && !at_end()) {
      ++pos_;
      out_.push_back(L'|');
      if (!alternative(depth)) return false;
    }
    return true;
  }

  bool alternative(std::size_t depth) {
    while (!at_end() && peek() != U'|' && peek() != U')') {
      if (!term(depth)) return false;
    }
    return true;
  }

  // Reads one atom or assertion and then its quantifier. The branches consume the atom, write its
  // translation and say through quantifiable whether a repetition may follow.
  bool term(std::size_t depth) {
    const char32_t c = peek();
    bool quantifiable = true;
    if (c == U'^' || c == U'$') {
      out_.push_back(static_cast<wchar_t>(c));
      ++pos_;
      quantifiable = false;
    } else if (c == U'\\' && (peek(1) == U'b' || peek(1) == U'B')) {
      // Caught here, ahead of the general backslash branch: character_escape accepts "\b" only in
      // a class, where it means backspace.
      out_.push_back(L'\\');
      out_.push_back(static_cast<wchar_t>(peek(1)));
      pos_ += 2;
      quantifiable = false;
    } else if (c == U'(') {
      if (!group(depth, quantifiable)) return false;
    } else if (c == U'[') {
      ++pos_;
      auto set = class_contents(depth + 1);
      if (!set) return false;
      out_ += class_text(*set, ctx_.ignore_case);
    } else if (c == U'.') {
      ++pos_;
      out_ += class_text(line_terminators().complement());
    } else if (c == U'\\') {
      if (!atom_escape()) return false;
    } else if (c == U'*' || c == U'+' || c == U'?') {
      // A doubled quantifier also ends up here: in "a**" quantifier() takes the first star, and
      // the second starts a new term.
      return fail("un cuantificador sin nada que repetir");
    } else if (c == U'{' || c == U'}' || c == U']') {
      return fail(std::string("un \"") + static_cast<char>(c) + "\" suelto");
    } else {
      ++pos_;
      // Under ignore case "A" is written as "a", which matches only a subject folded beforehand.
      append_literal(out_, ctx_.ignore_case ? simple_case_fold(c) : c);
    }
    return quantifier(quantifiable);
  }

  // Called at the "(". Capturing groups are refused and named ones are written as "(?:", so groups
  // of the source take no number in the output.
  bool group(std::size_t depth, bool& quantifiable) {
    ++pos_;  // "("
    if (starts_with(U"?=") || starts_with(U"?!")) {
      out_ += peek(1) == U'=' ? L"(?=" : L"(?!";
      pos_ += 2;
      quantifiable = false;  // lookaheads take no quantifier in this grammar
    } else if (starts_with(U"?<=") || starts_with(U"?<!")) {
      // This test comes before the one for "?<", which both lookbehind forms also start with and
      // which would read "=" as part of a group name.
      return unsupported("la búsqueda hacia atrás \"(?<=\" / \"(?<!\"");
    } else if (starts_with(U"?<")) {
      pos_ += 2;
      std::u32string name;
      while (!at_end() && peek() != U'>') {
        if (!is_valid_name_code_point(peek(), name.empty())) return fail("un nombre de grupo no válido");
        name.push_back(peek());
        ++pos_;
      }
      if (at_end() || name.empty()) return fail("un grupo con nombre sin cerrar");
      ++pos_;  // ">"
      if (std::find(group_names_.begin(), group_names_.end(), name) != group_names_.end()) {
        return fail("un nombre de grupo repetido en la expresión regular");
      }
      group_names_.push_back(name);
      out_ += L"(?:";
    } else if (starts_with(U"?:")) {
      out_ += L"(?:";
      pos_ += 2;
    } else if (peek() == U'?') {
      if (peek(1) == U'i' || peek(1) == U'm' || peek(1) == U's' || peek(1) == U'-') {
        return unsupported("un grupo con modificadores \"(?i:\"");
      }
      return fail("un grupo \"(?\" no válido");
    } else {
      return fail("un grupo de captura dentro de una expresión regular");
    }
    if (!disjunction(depth + 1)) return false;
    if (peek() != U')' || at_end()) return fail("un grupo sin cerrar");
    ++pos_;
    out_.push_back(L')');
    return true;
  }

  bool quantifier(bool quantifiable) {
    const char32_t c = peek();
    if (at_end()) return true;
    if (c == U'*' || c == U'+' || c == U'?') {
      if (!quantifiable) return fail("un cuantificador tras una aserción");
      out_.push_back(static_cast<wchar_t>(c));
      ++pos_;
    } else if (c == U'{') {
      if (!quantifiable) return fail("un cuantificador tras una aserción");
      ++pos_;
      auto min = number();
      if (!min) return fail("un \"{\" suelto");
      // A lone count means that min and max are equal, so "{3}" and "{3,3}" both come out as
      // "{3}". "{2,}" keeps its comma, and "{,5}" fails for lack of a first number.
      std::optional<unsigned long> max = min;
      bool open_ended = false;
      if (peek() == U',') {
        ++pos_;
        if (peek() == U'}') {
          open_ended = true;
        } else {
          max = number();
          if (!max) return fail("un \"{\" suelto");
        }
      }
      if (peek() != U'}' || at_end()) return fail("un \"{\" suelto");
      ++pos_;
      if (!open_ended && *max < *min) return fail("una repetición {n,m} con n mayor que m");
      // An open-ended repetition has only its minimum checked, as max still holds the copy of min.
      if (*min > kMaxRepetition || (!open_ended && *max > kMaxRepetition)) {
        return fail("una repetición demasiado grande");
      }
      out_ += L"{" + std::to_wstring(*min);
      if (open_ended)
        out_ += L",";
      else if (*max != *min)
        out_ += L"," + std::to_wstring(*max);
      out_ += L"}";
    } else {
      return true;
    }
    // A lazy mark belongs to the quantifier just written and must be taken here, or the next term
    // would refuse it.
    if (peek() == U'?' && !at_end()) {
      out_.push_back(L'?');
      ++pos_;
    }
    return true;
  }

  std::optional<unsigned long> number() {
    if (!is_ascii_digit(peek()) || at_end()) return std::nullopt;
    unsigned long value = 0;
    while (!at_end() && is_ascii_digit(peek())) {
      // The clamp prevents overflow even where unsigned long has 32 bits: from 100000000 the next
      // step reaches at most 1000000009. A clamped count still exceeds kMaxRepetition, so a huge
      // one is refused and does not wrap to a small one.
      value = std::min<unsigned long>(value * 10 + (peek() - U'0'), 100000000UL);
      ++pos_;
    }
    return value;
  }

  bool atom_escape() {
    ++pos_;  // "\"
    if (at_end()) return fail("una barra inversa al final");
    const char32_t c = peek();
    if (auto set = class_escape(c)) {
      ++pos_;
      out_ += ctx_.ignore_case ? class_text(fold(*set), true) : class_text(*set);
      return true;
    }
    if (c == U'p' || c == U'P') return unsupported("la clase de propiedades Unicode \"\\p{...}\"");
    if (c == U'k') return unsupported("la referencia a un grupo con nombre \"\\k<...>\"");
    if (c >= U'1' && c <= U'9') {
      // number() takes all the digits, so "\12" is read as group 12 and not as group 1 followed by
      // "2".
      const auto n = number();
      if (!ctx_.back_references_allowed) return unsupported("la referencia atrás junto a grupos con nombre");
      if (*n > ctx_.capture_groups) return fail("una referencia atrás a un grupo que no existe");
      out_ += L"\\" + std::to_wstring(*n);
      return true;
    }
    auto ch = character_escape(false);
    if (!ch) return false;
    append_literal(out_, ctx_.ignore_case ? simple_case_fold(*ch) : *ch);
    return true;
  }

  std::optional<CodePointSet> class_escape(char32_t c) const {
    switch (c) {
      case U'd':
        return digit_set();
      case U'D':
        return digit_set().complement();
      case U'w':
        return word_set(ctx_.ignore_case);
      case U'W':
        return word_set(ctx_.ignore_case).complement();
      case U's':
        return space_set();
      case U'S':
        return space_set().complement();
      default:
        return std::nullopt;
    }
  }

  // After the backslash: the escapes that stand for one code point. In a class the reserved
  // punctuators and \b (backspace) are accepted too.
  std::optional<char32_t> character_escape(bool in_class) {
    const char32_t c = peek();
    ++pos_;
    switch (c) {
      case U'f':
        return U'\f';
      case U'n':
        return U'\n';
      case U'r':
        return U'\r';
      case U't':
        return U'\t';
      case U'v':
        return U'\v';
      case U'c': {
        const char32_t letter = peek();
        if (at_end() || !((letter >= U'a' && letter <= U'z') || (letter >= U'A' && letter <= U'Z'))) {
          fail("un \"\\c\" sin letra de control");
          return std::nullopt;
        }
        ++pos_;
        // Upper and lower case agree modulo 32: "J" is 74 and "j" is 106, and both give 10, a line
        // feed.
        return letter % 32;
      }
      case U'0':
        // "\0" is U+0000 only when no digit follows; "\01" is refused.
        if (is_ascii_digit(peek()) && !at_end()) {
          fail("un escape octal");
          return std::nullopt;
        }
        return U'\0';
      case U'x': {
        auto v = hex_digits(2);
        if (!v) fail("un escape \"\\x\" incompleto");
        return v;
      }
      case U'u':
        return unicode_escape();
      default:
        break;
    }
    // Other characters may be escaped only if they are syntax or "/". So "\a" is an error, and
    // "\-" is accepted only in a class.
    if (is_syntax_character(c) || c == U'/') return c;
    if (in_class) {
      if (c == U'b') return U'\b';
      if (std::u32string_view(U"&-!#%,:;<=>@`~").find(c) != std::u32string_view::npos) return c;
    }
    fail(std::string("un escape \"\\") + (c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("?")) +
         "\" no válido");
    return std::nullopt;
  }

  // Reads exactly count digits or fails, with pos_ left after those already read. A caller that
  // wants to go on after a failure has to restore pos_, as unicode_escape does.
  std::optional<char32_t> hex_digits(std::size_t count) {
    char32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char32_t d = peek();
      if (at_end() || !is_ascii_hex_digit(d)) return std::nullopt;
      // Setting bit 0x20 lowers a letter, so "4A" gives 4 and then 4 * 16 + 10 = 74.
      value = value * 16 + (is_ascii_digit(d) ? d - U'0' : (d | 0x20) - U'a' + 10);
      ++pos_;
    }
    return value;
  }

  std::optional<char32_t> unicode_escape() {
    if (peek() == U'{' && !at_end()) {
      ++pos_;
      char32_t value = 0;
      std::size_t digits = 0;
      while (!at_end() && is_ascii_hex_digit(peek())) {
        const char32_t d = peek();
        value = value * 16 + (is_ascii_digit(d) ? d - U'0' : (d | 0x20) - U'a' + 10);
        // Tested at each digit, so a long run of digits stops before the value could wrap around.
        // Leading zeros are not limited.
        if (value > kMaxCodePoint) {
          fail("un escape \"\\u{...}\" fuera de Unicode");
          return std::nullopt;
        }
        ++digits;
        ++pos_;
      }
      if (digits == 0 || peek() != U'}' || at_end()) {
        fail("un escape \"\\u{...}\" incompleto");
        return std::nullopt;
      }
      ++pos_;
      return value;
    }
    auto lead = hex_digits(4);
    if (!lead) {
      fail("un escape \"\\u\" incompleto");
      return std::nullopt;
    }
    // Two escapes that form a surrogate pair make one code point: D83D and DE00 give 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600.
    if (*lead >= 0xD800 && *lead <= 0xDBFF && starts_with(U"\\u")) {
      const std::size_t saved = pos_;
      pos_ += 2;
      auto trail = hex_digits(4);
      if (trail && *trail >= 0xDC00 && *trail <= 0xDFFF) {
        return 0x10000 + ((*lead - 0xD800) << 10) + (*trail - 0xDC00);
      }
      // No low surrogate followed: step back so that the second escape is read on its own, and
      // return the lone lead.
      pos_ = saved;
    }
    return lead;
  }

  // After "[": the class up to and including its "]", as a set of (folded) code points. A union is
  // gathered unfolded and folded once (folding distributes over union); the operands of "&&" and
  // "--" are folded one by one, as the "v" flag says.
  std::optional<CodePointSet> class_contents(std::size_t depth) {
    if (depth > kMaxNesting) {
      fail("la expresión regular está demasiado anidada");
      return std::nullopt;
    }
    const auto folded = [this](CodePointSet set) { return ctx_.ignore_case ? fold(set) : set; };
    const bool negated = peek() == U'^' && !at_end();
    if (negated) ++pos_;
    CodePointSet result;
    // "[]" skips the body and yields the empty set, and "[^]" its complement. At the end of the
    // input the body is entered, and class_item reports the unclosed class.
    if (peek() != U']' || at_end()) {
      bool first_is_range = false;
      auto first = class_item(depth, true, first_is_range);
      if (!first) return std::nullopt;
      if (starts_with(U"&&") || starts_with(U"--")) {
        const bool intersection = starts_with(U"&&");
        // A range needs its own brackets to be an operand: "[a-z&&b]" is refused, "[[a-z]&&b]" is
        // taken.
        if (first_is_range) {
          fail("un rango como operando de \"&&\" o \"--\"");
          return std::nullopt;
        }
        result = folded(std::move(*first));
        // Operands apply from left to right with a single operator: "[\w--a--b]" starts from the
        // word characters and removes a, then b. A change of operator leaves the loop and fails
        // the test for "]" below.
        while (starts_with(intersection ? U"&&" : U"--")) {
          pos_ += 2;
          if (intersection && peek() == U'&') {
            fail("un \"&&&\" en una clase");
            return std::nullopt;
          }
          bool is_range = false;
          auto operand = class_item(depth, false, is_range);
          if (!operand) return std::nullopt;
          result = intersection ? result.intersect(folded(std::move(*operand)))
                                : result.subtract(folded(std::move(*operand)));
        }
        if (peek() != U']' || at_end()) {
          fail("operadores de clase mezclados sin corchetes");
          return std::nullopt;
        }
      } else {
        std::vector<std::pair<char32_t, char32_t>> ranges = first->ranges();
        while (!at_end() && peek() != U']') {
          if (starts_with(U"&&") || starts_with(U"--")) {
            fail("operadores de clase mezclados sin corchetes");
            return std::nullopt;
          }
          bool is_range = false;
          auto item = class_item(depth, true, is_range);
          if (!item) return std::nullopt;
          ranges.insert(ranges.end(), item->ranges().begin(), item->ranges().end());
        }
        result = folded(CodePointSet::from_ranges(std::move(ranges)));
      }
    }
    if (at_end()) {
      fail("una clase \"[\" sin cerrar");
      return std::nullopt;
    }
    ++pos_;  // "]"
    if (!negated) return result;
    // Under ignore case the complement holds only code points that folding leaves alone, so that a
    // negated class inside another one is not folded back into what it excludes ("[[^a]]").
    return ctx_.ignore_case ? result.complement().subtract(folding_table().changed) : result.complement();
  }

  // One operand of a class: a code point, a range when allowed, a nested class (already folded)
  // or a class escape.
  std::optional<CodePointSet> class_item(std::size_t depth, bool allow_range, bool& is_range) {
    if (at_end()) {
      fail("una clase \"[\" sin cerrar");
      return std::nullopt;
    }
    const char32_t c = peek();
    if (c == U'[') {
      ++pos_;
      return class_contents(depth + 1);
    }
    if (c == U'\\') {
      const char32_t e = peek(1);
      // A class escape returns before the range check, so it cannot start a range: in "[\w-z]" the
      // "-" is then read as an item of its own and refused.
      if (auto set = class_escape(e)) {
        pos_ += 2;
        return set;
      }
      if (e == U'p' || e == U'P') {
        unsupported("la clase de propiedades Unicode \"\\p{...}\"");
        return std::nullopt;
      }
      if (e == U'q') {
        unsupported("la clase de cadenas \"\\q{...}\"");
        return std::nullopt;
      }
    }
    auto lo = class_character();
    if (!lo) return std::nullopt;
    char32_t hi = *lo;
    // The test for a second "-" keeps "a--b" a subtraction and not a range that ends in "-". In
    // "[a-]" the "]" is read as the end of the range and refused, so a literal "-" must be escaped
    // even in last place.
    if (allow_range && peek() == U'-' && peek(1) != U'-' && pos_ + 1 < src_.size()) {
      ++pos_;
      auto end = class_character();
      if (!end) return std::nullopt;
      if (*end < *lo) {
        fail("un rango de clase al revés");
        return std::nullopt;
      }
      hi = *end;
      is_range = true;
    }
    return CodePointSet::range(*lo, hi);
  }

  std::optional<char32_t> class_character() {
    if (at_end()) {
      fail("una clase \"[\" sin cerrar");
      return std::nullopt;
    }
    const char32_t c = peek();
    if (c == U'\\') {
      ++pos_;
      if (at_end()) {
        fail("una barra inversa al final");
        return std::nullopt;
      }
      return character_escape(true);
    }
    if (std::u32string_view(U"()[]{}/-|").find(c) != std::u32string_view::npos) {
      fail(std::string("un \"") + static_cast<char>(c) + "\" sin escapar en una clase");
      return std::nullopt;
    }
    // A doubled sign such as "!!" is refused, while a single "!" is an ordinary member.
    if (c == peek(1) && pos_ + 1 < src_.size() &&
        std::u32string_view(U"&!#$%*+,.:;<=>?@^`~").find(c) != std::u32string_view::npos) {
      fail("un signo doble reservado en una clase");
      return std::nullopt;
    }
    ++pos_;
    return c;
  }

  // A view and a reference: the caller's source and context must stay alive until run() returns.
  std::u32string_view src_;
  const RegexpContext& ctx_;
  std::size_t pos_ = 0;
  std::wstring out_;
  std::vector<std::u32string> group_names_;
  std::string message_;
};

}  // namespace

std::expected<std::wstring, std::string> translate_regexp(std::u32string_view source, const RegexpContext& context) {
  return Translator(source, context).run();
}

// A textual scan that does not validate the source: it steps over escaped characters and counts
// "(?<" unless "=" or "!" follows, so "(?<a>x)\(?<b" gives 1. Brackets are not tracked, but the
// Translator refuses an unescaped "(" in a class.
std::size_t count_named_groups(std::u32string_view source) {
  std::size_t count = 0;
  for (std::size_t i = 0; i + 2 < source.size(); ++i) {
    if (source[i] == U'\\') {
      ++i;
      continue;
    }
    if (source[i] == U'(' && source[i + 1] == U'?' && source[i + 2] == U'<' &&
        (i + 3 >= source.size() || (source[i + 3] != U'=' && source[i + 3] != U'!'))) {
      ++count;
    }
  }
  return count;
}

// Folds first and escapes afterwards, one code point at a time: "A.b" under ignore case becomes
// "a\.b".
std::wstring regex_literal(std::u32string_view text, bool ignore_case) {
  std::wstring out;
  out.reserve(text.size());
  for (const char32_t c : text) append_literal(out, ignore_case ? simple_case_fold(c) : c);
  return out;
}

// Matches one or more code points outside the delimiter, as few as possible. For "/" the class
// runs from U+0000 to "." and from "0" to the last code point; an empty delimiter excludes
// nothing.
std::wstring regex_segment_wildcard(std::u32string_view delimiter, bool ignore_case) {
  CodePointSet excluded;
  for (const char32_t c : delimiter) excluded.add(c, c);
  if (ignore_case) excluded = fold(excluded);
  return class_text(excluded.complement(), ignore_case) + L"+?";
}

// Line terminators are left out, so a full wildcard does not run past a line feed. non_empty picks
// "+" and thus demands at least one character.
std::wstring regex_full_wildcard(bool non_empty) {
  return class_text(line_terminators().complement()) + (non_empty ? L"+" : L"*");
}

}  // namespace corvela::url::pattern

// Regular expressions for the URL pattern matcher. The WHATWG URL Pattern Standard compiles each
// component to an ECMAScript regular expression with the "v" flag; the only engine we have is
// std::wregex (ECMAScript grammar, no "u"/"v" features), so the regexp groups of a pattern are
// checked against the "v" grammar here and rewritten into std::wregex syntax over code points:
// escapes and character classes (including nested classes, "&&" and "--") become plain classes of
// code point ranges, named groups become non-capturing (groups are numbered by the compiler), and
// ignore case is done by simple case folding of both the pattern and the input.
// Refused because std::wregex cannot do them: lookbehind, Unicode property escapes (\p, \P),
// string classes (\q), named back references (\k), modifier groups ("(?i:...)").
#pragma once

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace corvela::url::pattern {

struct RegexpContext {
  bool ignore_case = false;
  // Number of capture groups of the whole component expression, for back references.
  std::size_t capture_groups = 0;
  // Back references are refused once a named group shifts the numbering.
  bool back_references_allowed = true;
};

// One regexp group's text (what stood between the parentheses) in std::wregex syntax.
std::expected<std::wstring, std::string> translate_regexp(std::u32string_view source, const RegexpContext& context);

// How many named groups "(?<name>" the text opens (a quick scan, before translating).
std::size_t count_named_groups(std::u32string_view source);

// Literal text, matched code point for code point (folded under ignore case).
std::wstring regex_literal(std::u32string_view text, bool ignore_case);
// One or more code points other than the delimiter, lazily: the standard's "[^d]+?".
std::wstring regex_segment_wildcard(std::u32string_view delimiter, bool ignore_case);
// Zero or more code points other than line terminators: the standard's ".*"; with `non_empty`,
// one or more.
std::wstring regex_full_wildcard(bool non_empty = false);

}  // namespace corvela::url::pattern

/*
 * Turns the pattern text of one URL component into a matcher and runs it against input.
 * compile_component parses the text, records the group names and lets try_simple reduce the parts
 * to plain head and tail text; failing that, component_expression writes one regular expression,
 * which is compiled and kept. match and matches both end in run, which goes by kind and builds
 * group values only for match. Names and values are tied by position alone, so both must follow
 * the order of the parts.
 */
#include "url/pattern_component.h"

#include "text/utf8.h"
#include "url/pattern_regexp.h"
#include "url/pattern_text.h"
#include "url/pattern_wregex.h"

namespace corvela::url::pattern {
namespace {

// Code points that the standard's ".*" does not match.
bool has_line_terminator(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\n' || c == '\r') return true;
    if (c == '\xE2' && i + 2 < utf8.size() && utf8[i + 1] == '\x80' &&
        (utf8[i + 2] == '\xA8' || utf8[i + 2] == '\xA9')) {
      return true;
    }
  }
  return false;
}
bool has_line_terminator(std::u32string_view text) {
  for (const char32_t c : text) {
    if (c == U'\n' || c == U'\r' || c == 0x2028 || c == 0x2029) return true;
  }
  return false;
}

// Writes one capturing group for each part that is not fixed text and (?:...) for its other
// grouping, in the order of group_names. On failure `error` is set and the result is empty.
std::wstring component_expression(const std::vector<Part>& parts, const PatternOptions& options,
                                  std::size_t capture_groups, bool back_references_allowed, std::string& error) {
  const bool ic = options.ignore_case;
  const RegexpContext context{ic, capture_groups, back_references_allowed};
  std::wstring result;
  for (const Part& part : parts) {
    const std::wstring modifier = [&] {
      const std::u32string_view m = modifier_string(part.modifier);
      return std::wstring(m.begin(), m.end());
    }();
    if (part.type == PartType::FixedText) {
      // Without the group a modifier would bind to the last character only: "ab" with "+" has to
      // become (?:ab)+, not ab+.
      if (part.modifier == PartModifier::None)
        result += regex_literal(part.value, ic);
      else
        result += L"(?:" + regex_literal(part.value, ic) + L")" + modifier;
      continue;
    }
    std::wstring value;
    if (part.type == PartType::SegmentWildcard) {
      value = regex_segment_wildcard(options.delimiter, ic);
    } else if (part.type == PartType::FullWildcard) {
      // ECMAScript refuses an iteration of an optional or starred group that matches nothing;
      // std::wregex takes it. For a full wildcard on its own, taking one code point or more per
      // iteration is the same rule: "(.*)?" at the end of the input stays undefined rather than
      // "", and "**" does not try empty iterations over and over.
      const bool bare = part.prefix.empty() && part.suffix.empty();
      const bool may_skip = part.modifier == PartModifier::Optional || part.modifier == PartModifier::ZeroOrMore;
      value = regex_full_wildcard(bare && may_skip);
    } else {
      auto translated = translate_regexp(part.value, context);
      if (!translated) {
        error = "la expresión regular \"(" + text::to_utf8(part.value) + ")\" no es válida: hay " + translated.error();
        return {};
      }
      value = std::move(*translated);
    }
    const std::wstring prefix = regex_literal(part.prefix, ic);
    const std::wstring suffix = regex_literal(part.suffix, ic);
    const bool repeated = part.modifier == PartModifier::ZeroOrMore || part.modifier == PartModifier::OneOrMore;
    // When repeated, the capture encloses the whole repetition, as ((?:v)*), because a group that
    // is itself repeated keeps just its last iteration. An optional value is (v)?, so a skipped
    // group stays unset.
    if (prefix.empty() && suffix.empty()) {
      if (!repeated)
        result += L"(" + value + L")" + modifier;
      else
        result += L"((?:" + value + L")" + modifier + L")";
      continue;
    }
    // Prefix and suffix are matched but not captured: prefix "/" with "?" gives (?:/(v))?, and
    // "/a" captures "a".
    if (!repeated) {
      result += L"(?:" + prefix + L"(" + value + L")" + suffix + L")" + modifier;
      continue;
    }
    // The first prefix and last suffix stay outside the capture, those between iterations fall
    // inside. With prefix "/" and no suffix this is (?:/((?:v)(?:/(?:v))*)), so "/a/b" captures
    // "a/b". One iteration is required, hence the "?" added below for zero or more.
    result += L"(?:" + prefix + L"((?:" + value + L")(?:" + suffix + prefix + L"(?:" + value + L"))*)" + suffix + L")";
    if (part.modifier == PartModifier::ZeroOrMore) result += L"?";
  }
  return result;
}

// Fixed text (no modifier) and at most one wildcard without a modifier is matched directly.
bool try_simple(const std::vector<Part>& parts, const PatternOptions& options, Component& component) {
  std::u32string head;
  std::u32string tail;
  const Part* wildcard = nullptr;
  for (const Part& part : parts) {
    if (part.modifier != PartModifier::None) return false;
    if (part.type == PartType::FixedText) {
      (wildcard == nullptr ? head : tail) += part.value;
      continue;
    }
    // Two wildcards would need a search for the place to split the text, while run handles a
    // single middle.
    if (part.type == PartType::Regexp || wildcard != nullptr) return false;
    // Component holds one excluded code point, so a longer delimiter list is left to the
    // expression.
    if (part.type == PartType::SegmentWildcard && options.delimiter.size() > 1) return false;
    wildcard = &part;
    head += part.prefix;
    tail += part.suffix;
  }
  // Nothing is written to `component` before this point, so a false return leaves it unchanged. No
  // parts at all give a Literal with an empty head.
  component.kind = wildcard == nullptr ? Component::Kind::Literal : Component::Kind::Glob;
  component.head = text::to_utf8(head);
  component.tail = text::to_utf8(tail);
  component.head_cf = simple_case_fold(head);
  component.tail_cf = simple_case_fold(tail);
  if (wildcard != nullptr) {
    component.full_wildcard = wildcard->type == PartType::FullWildcard;
    component.delimiter = options.delimiter.empty() ? 0 : options.delimiter.front();
  }
  return true;
}

}  // namespace

std::expected<Component, std::string> compile_component(std::string_view input, const EncodingCallback& encode,
                                                        const PatternOptions& options) {
  auto parts = parse_pattern_string(text::to_code_points(input), options, encode);
  if (!parts) return std::unexpected(parts.error());
  Component component;
  component.ignore_case = options.ignore_case;
  component.pattern_string = text::to_utf8(generate_pattern_string(*parts, options));
  // With one ":id" and one regexp part holding one named group, group_names has 2 entries, the
  // translation is told of 3 capture groups, and back references are off because this count is not
  // 0.
  std::size_t named_in_regexps = 0;
  for (const Part& part : *parts) {
    if (part.type != PartType::FixedText) component.group_names.push_back(text::to_utf8(part.name));
    if (part.type == PartType::Regexp) {
      component.has_regexp_groups = true;
      named_in_regexps += count_named_groups(part.value);
    }
  }
  if (try_simple(*parts, options, component)) return component;

  std::string error;
  const std::wstring expression = component_expression(*parts, options, component.group_names.size() + named_in_regexps,
                                                       named_in_regexps == 0, error);
  if (!error.empty()) return std::unexpected(error);
  auto regex = compile_regex(expression, component.group_names.size());
  if (!regex) return std::unexpected(regex.error());
  component.regex = std::move(*regex);
  component.kind = Component::Kind::Regex;
  return component;
}

bool matches_special_scheme(const Component& protocol) {
  // One budget covers all six attempts.
  RegexBudget budget;
  for (const std::string_view scheme : {"ftp", "file", "http", "https", "ws", "wss"}) {
    if (protocol.matches(scheme, budget)) return true;
  }
  return false;
}

std::optional<std::vector<std::optional<std::string>>> Component::match(std::string_view input,
                                                                        RegexBudget& budget) const {
  Groups groups;
  if (!run(input, &groups, budget)) return std::nullopt;
  return groups;
}

bool Component::matches(std::string_view input, RegexBudget& budget) const { return run(input, nullptr, budget); }

// `groups` is filled only once the match is certain; null asks for the decision alone.
bool Component::run(std::string_view input, Groups* groups, RegexBudget& budget) const {
  if (kind != Kind::Regex && !ignore_case) {
    if (kind == Kind::Literal) return input == head;
    // Head and tail may not overlap: "aba" starts with "ab" and ends with "ba", but has 3 bytes,
    // not 4. Testing the length first also keeps the subtraction below from wrapping.
    if (input.size() < head.size() + tail.size() || !input.starts_with(head) || !input.ends_with(tail)) return false;
    const std::string_view middle = input.substr(head.size(), input.size() - head.size() - tail.size());
    // A full wildcard accepts an empty middle; a segment wildcard needs at least one byte. The
    // one-byte search relies on an ASCII delimiter.
    if (full_wildcard) {
      if (has_line_terminator(middle)) return false;
    } else if (middle.empty() ||
               (delimiter != 0 && middle.find(static_cast<char>(delimiter)) != std::string_view::npos)) {
      return false;
    }
    if (groups != nullptr) groups->emplace_back(std::string(middle));
    return true;
  }

  const std::u32string text = text::to_code_points(input);
  // Matching runs on the folded text while captures are cut from `text` at the same offsets, so
  // they keep the input's letter case. This relies on folding each code point to exactly one.
  const std::u32string folded = ignore_case ? simple_case_fold(text) : std::u32string();
  const std::u32string& subject = ignore_case ? folded : text;
  if (kind == Kind::Literal) return subject == head_cf;
  if (kind == Kind::Glob) {
    const std::u32string_view s(subject);
    if (s.size() < head_cf.size() + tail_cf.size() || !s.starts_with(head_cf) || !s.ends_with(tail_cf)) return false;
    const std::size_t length = s.size() - head_cf.size() - tail_cf.size();
    const std::u32string_view middle = s.substr(head_cf.size(), length);
    if (full_wildcard) {
      if (has_line_terminator(middle)) return false;
    } else if (middle.empty() ||
               (delimiter != 0 && middle.find(simple_case_fold(delimiter)) != std::u32string_view::npos)) {
      return false;
    }
    if (groups != nullptr)
      groups->emplace_back(text::to_utf8(std::u32string_view(text).substr(head_cf.size(), length)));
    return true;
  }

  GroupSpans spans;
  if (!regex_match(*regex, subject, groups != nullptr ? &spans : nullptr, budget)) return false;
  if (groups == nullptr) return true;
  groups->reserve(spans.size());
  // A group that took no part still fills its slot, as nullopt, so later values keep their
  // position.
  for (const auto& span : spans) {
    if (!span) {
      groups->emplace_back(std::nullopt);
      continue;
    }
    groups->emplace_back(text::to_utf8(std::u32string_view(text).substr(span->first, span->second - span->first)));
  }
  return true;
}

}  // namespace corvela::url::pattern

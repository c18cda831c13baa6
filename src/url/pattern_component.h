// One compiled component of a URL pattern (protocol, hostname, pathname, ...): its pattern
// string, its group names and how it matches an input ("compile a component" of the WHATWG URL
// Pattern Standard, https://urlpattern.spec.whatwg.org/#compile-a-component).
//
// The standard matches every component with a regular expression. Most components are plain text
// or text around one wildcard ("https", "*", "/*", "*.example.com"); those are matched directly,
// in linear time and with the same result the expression would give. The rest go to the regular
// expression engine of url/pattern_wregex.h, with its bounds on input length and effort.
#pragma once

#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/pattern_parser.h"
#include "url/pattern_wregex.h"

namespace corvela::url::pattern {

// Pattern text longer than this is refused outright: no real pattern comes near it, and every
// later step is then bounded.
inline constexpr std::size_t kMaxPatternText = 16 * 1024;

struct Component {
  enum class Kind {
    Literal,  // fixed text only
    Glob,     // fixed text, one wildcard (full or segment, no modifier), fixed text
    Regex,    // anything else
  };

  std::string pattern_string;            // UTF-8
  std::vector<std::string> group_names;  // UTF-8, in the order of the groups
  bool has_regexp_groups = false;

  Kind kind = Kind::Literal;
  bool ignore_case = false;
  // Literal: `head` is the whole text. Glob: `head` and `tail` surround the wildcard.
  std::string head, tail;           // UTF-8, used without ignore case
  std::u32string head_cf, tail_cf;  // folded, used with ignore case
  bool full_wildcard = false;       // Glob: ".*" rather than "[^d]+?"
  char32_t delimiter = 0;           // Glob with a segment wildcard: the excluded code point (0: none)
  std::shared_ptr<const CompiledRegex> regex;

  // nullopt: no match. Otherwise one value per group name (nullopt: the group took no part). An
  // expression-matched component spends from `budget`, which the components of one test share.
  std::optional<std::vector<std::optional<std::string>>> match(std::string_view input, RegexBudget& budget) const;
  // The same decision without building the groups.
  bool matches(std::string_view input, RegexBudget& budget) const;

 private:
  using Groups = std::vector<std::optional<std::string>>;
  bool run(std::string_view input, Groups* groups, RegexBudget& budget) const;
};

std::expected<Component, std::string> compile_component(std::string_view input, const EncodingCallback& encode,
                                                        const PatternOptions& options);

// Whether the protocol component matches any of "ftp", "file", "http", "https", "ws", "wss".
bool matches_special_scheme(const Component& protocol);

}  // namespace corvela::url::pattern

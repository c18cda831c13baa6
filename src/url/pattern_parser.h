// Pattern strings of the WHATWG URL Pattern Standard
// (https://urlpattern.spec.whatwg.org/#parsing-patterns): the parser that turns one component's
// pattern into a list of parts, and the generator that writes a part list back as a pattern string.
#pragma once

#include <expected>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::url::pattern {

enum class PartType { FixedText, Regexp, SegmentWildcard, FullWildcard };
enum class PartModifier { None, Optional, ZeroOrMore, OneOrMore };

struct Part {
  PartType type = PartType::FixedText;
  std::u32string value;  // the fixed text (already encoded) or the regular expression
  PartModifier modifier = PartModifier::None;
  std::u32string name;  // empty for fixed text; "0", "1", ... for unnamed groups
  std::u32string prefix;
  std::u32string suffix;
};

struct PatternOptions {
  std::u32string delimiter;  // empty or one code point
  std::u32string prefix;     // empty or one code point
  bool ignore_case = false;
};

PatternOptions default_options();
PatternOptions hostname_options();  // delimiter "."
PatternOptions pathname_options();  // delimiter and prefix "/"

// Canonicalizes the fixed text of a component; a failure message refuses the pattern.
using EncodingCallback = std::function<std::expected<std::u32string, std::string>(std::u32string_view)>;

std::expected<std::vector<Part>, std::string> parse_pattern_string(std::u32string_view input,
                                                                   const PatternOptions& options,
                                                                   const EncodingCallback& encode);

std::u32string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options);

// "[^/]+?" for the pathname: what an unnamed ":name"-style segment matches.
std::u32string segment_wildcard_regexp(const PatternOptions& options);
inline constexpr std::u32string_view kFullWildcardRegexp = U".*";

std::u32string escape_pattern_string(std::u32string_view input);
std::u32string escape_regexp_string(std::u32string_view input);
std::u32string_view modifier_string(PartModifier modifier);

}  // namespace corvela::url::pattern

/*
 * Turns the tokens of one component pattern into a list of parts, and writes such a list back as
 * pattern text. parse_pattern_string tokenizes the input and hands the tokens to a PatternParser,
 * whose run() loop walks them once with a shared cursor. Plain text piles up in pending_fixed_ and
 * becomes a part just before the next group or the end. Helpers report failure by returning false
 * after storing message_. generate_pattern_string goes the other way, adding braces or escapes
 * where the plain spelling would parse into different parts.
 */
#include "url/pattern_parser.h"

#include <optional>
#include <set>

#include "text/utf8.h"
#include "url/pattern_text.h"
#include "url/pattern_tokenizer.h"

namespace corvela::url::pattern {
namespace {

// One instance parses one token list, as run() moves the parts out. The options and the callback
// are held by reference and must outlive it. The list must finish with an End token, since
// try_consume reads tokens_[index_] without a bounds check.
class PatternParser {
 public:
  PatternParser(std::vector<Token> tokens, const PatternOptions& options, const EncodingCallback& encode)
      : tokens_(std::move(tokens)),
        options_(options),
        encode_(encode),
        segment_wildcard_(segment_wildcard_regexp(options)) {}

  std::expected<std::vector<Part>, std::string> run() {
    while (index_ < tokens_.size()) {
      // A character right before a name, regexp or wildcard may be its prefix, so it is taken
      // first and judged afterwards. In "/:id" the three calls yield "/", "id" and null.
      const Token* char_token = try_consume(TokenType::Char);
      const Token* name_token = try_consume(TokenType::Name);
      const Token* regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
      if (name_token != nullptr || regexp_or_wildcard != nullptr) {
        std::u32string prefix = char_token != nullptr ? char_token->value : std::u32string();
        // Only the prefix named in the options binds to a bare group. With pathname options "/:id"
        // keeps "/" as its prefix, while in "a:id" the "a" goes to the fixed text.
        if (!prefix.empty() && prefix != options_.prefix) {
          pending_fixed_ += prefix;
          prefix.clear();
        }
        if (!flush_pending()) return fail();
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_or_wildcard, U"", modifier)) return fail();
        continue;
      }
      const Token* fixed = char_token;
      if (fixed == nullptr) fixed = try_consume(TokenType::EscapedChar);
      if (fixed != nullptr) {
        pending_fixed_ += fixed->value;
        continue;
      }
      if (try_consume(TokenType::Open) != nullptr) {
        const std::u32string prefix = consume_text();
        name_token = try_consume(TokenType::Name);
        regexp_or_wildcard = try_consume_regexp_or_wildcard(name_token);
        // Nonempty only after a name, regexp or wildcard; otherwise the first consume_text has
        // already taken all the text.
        const std::u32string suffix = consume_text();
        if (try_consume(TokenType::Close) == nullptr) {
          return std::unexpected(at_current("falta \"}\""));
        }
        const Token* modifier = try_consume_modifier();
        if (!add_part(prefix, name_token, regexp_or_wildcard, suffix, modifier)) return fail();
        continue;
      }
      // The remaining text has to become a part before End finishes the loop. A token no branch
      // above accepts, such as a stray close, ends in the error.
      if (!flush_pending()) return fail();
      if (try_consume(TokenType::End) == nullptr) return std::unexpected(at_current("sobra un símbolo"));
    }
    return std::move(parts_);
  }

 private:
  const Token* try_consume(TokenType type) {
    const Token& token = tokens_[index_];
    if (token.type != type) return nullptr;
    ++index_;
    return &token;
  }
  const Token* try_consume_modifier() {
    if (const Token* token = try_consume(TokenType::OtherModifier)) return token;
    return try_consume(TokenType::Asterisk);
  }
  // An asterisk is a wildcard only when neither a name nor a regexp precedes it; after ":id" it is
  // left for try_consume_modifier. In "**" the first is the wildcard and the second its modifier.
  const Token* try_consume_regexp_or_wildcard(const Token* name_token) {
    const Token* token = try_consume(TokenType::Regexp);
    if (name_token == nullptr && token == nullptr) token = try_consume(TokenType::Asterisk);
    return token;
  }
  std::u32string consume_text() {
    std::u32string result;
    for (;;) {
      const Token* token = try_consume(TokenType::Char);
      if (token == nullptr) token = try_consume(TokenType::EscapedChar);
      if (token == nullptr) break;
      result += token->value;
    }
    return result;
  }

  std::string at_current(const char* what) const {
    return std::string(what) + " en la posición " + std::to_string(tokens_[index_].index);
  }
  std::unexpected<std::string> fail() { return std::unexpected(message_); }

  bool encode(std::u32string_view text, std::u32string& out) {
    auto encoded = encode_(text);
    if (!encoded) {
      message_ = encoded.error();
      return false;
    }
    out = std::move(*encoded);
    return true;
  }

  // Must run before another part is pushed, or the text would land after a group it precedes.
  // Empty text makes no part.
  bool flush_pending() {
    if (pending_fixed_.empty()) return true;
    Part part;
    if (!encode(pending_fixed_, part.value)) return false;
    pending_fixed_.clear();
    parts_.push_back(std::move(part));
    return true;
  }

  bool add_part(const std::u32string& prefix, const Token* name_token, const Token* regexp_or_wildcard,
                const std::u32string& suffix, const Token* modifier_token) {
    PartModifier modifier = PartModifier::None;
    if (modifier_token != nullptr) {
      if (modifier_token->value == U"?")
        modifier = PartModifier::Optional;
      else if (modifier_token->value == U"*")
        modifier = PartModifier::ZeroOrMore;
      else if (modifier_token->value == U"+")
        modifier = PartModifier::OneOrMore;
    }
    // Braces without a modifier change nothing on plain text, so "a{b}c" gathers into the single
    // fixed text "abc".
    if (name_token == nullptr && regexp_or_wildcard == nullptr && modifier == PartModifier::None) {
      pending_fixed_ += prefix;
      return true;
    }
    if (!flush_pending()) return false;
    if (name_token == nullptr && regexp_or_wildcard == nullptr) {
      // A group of plain text with a modifier, such as "{/bar}?"; the suffix is empty here.
      if (prefix.empty()) return true;
      Part part;
      if (!encode(prefix, part.value)) return false;
      part.modifier = modifier;
      parts_.push_back(std::move(part));
      return true;
    }
    std::u32string regexp_value;
    if (regexp_or_wildcard == nullptr)
      regexp_value = segment_wildcard_;
    else if (regexp_or_wildcard->type == TokenType::Asterisk)
      regexp_value = kFullWildcardRegexp;
    else
      regexp_value = regexp_or_wildcard->value;

    Part part;
    part.type = PartType::Regexp;
    // The comparison is textual, so "(.*)" gives the same kind of part as "*". For a pathname the
    // segment spelling is "[^\/]+?", with the backslash; "[^/]+?" stays a Regexp part. Both
    // wildcard types carry an empty value.
    if (regexp_value == segment_wildcard_) {
      part.type = PartType::SegmentWildcard;
      regexp_value.clear();
    } else if (regexp_value == kFullWildcardRegexp) {
      part.type = PartType::FullWildcard;
      regexp_value.clear();
    }
    if (name_token != nullptr) {
      part.name = name_token->value;
    } else {
      // The counter moves for unnamed groups only: ":a", "(x)", ":b", "(y)" are named a, 0, b, 1.
      // generate_pattern_string tells the two kinds apart by the leading digit.
      for (const char c : std::to_string(next_numeric_name_++)) part.name.push_back(static_cast<char32_t>(c));
    }
    if (!names_.insert(part.name).second) {
      message_ = "el nombre de grupo \"" + text::to_utf8(part.name) + "\" está repetido";
      return false;
    }
    // Unlike flush_pending, this hands the callback empty text when there is no prefix or suffix.
    // The regexp itself is not encoded.
    if (!encode(prefix, part.prefix) || !encode(suffix, part.suffix)) return false;
    part.value = std::move(regexp_value);
    part.modifier = modifier;
    parts_.push_back(std::move(part));
    return true;
  }

  std::vector<Token> tokens_;
  const PatternOptions& options_;
  const EncodingCallback& encode_;
  std::u32string segment_wildcard_;
  std::vector<Part> parts_;
  std::set<std::u32string> names_;
  // Text not yet encoded; the callback sees the whole run at once, "abc" and not three separate
  // letters.
  std::u32string pending_fixed_;
  std::size_t index_ = 0;
  std::size_t next_numeric_name_ = 0;
  std::string message_;
};

}  // namespace

PatternOptions default_options() { return {}; }
PatternOptions hostname_options() { return {U".", U"", false}; }
PatternOptions pathname_options() { return {U"/", U"/", false}; }

std::u32string escape_pattern_string(std::u32string_view input) {
  std::u32string result;
  result.reserve(input.size());
  for (const char32_t c : input) {
    if (std::u32string_view(U"+*?:{}()\\").find(c) != std::u32string_view::npos) result.push_back(U'\\');
    result.push_back(c);
  }
  return result;
}

std::u32string escape_regexp_string(std::u32string_view input) {
  std::u32string result;
  result.reserve(input.size());
  for (const char32_t c : input) {
    if (std::u32string_view(U".+*?^${}()[]|/\\").find(c) != std::u32string_view::npos) result.push_back(U'\\');
    result.push_back(c);
  }
  return result;
}

// Gives "[^\/]+?" for "/" and "[^]+?" for an empty delimiter. add_part compares against this exact
// text, so a new spelling here changes which regexps count as segment wildcards.
std::u32string segment_wildcard_regexp(const PatternOptions& options) {
  return U"[^" + escape_regexp_string(options.delimiter) + U"]+?";
}

std::u32string_view modifier_string(PartModifier modifier) {
  switch (modifier) {
    case PartModifier::ZeroOrMore:
      return U"*";
    case PartModifier::Optional:
      return U"?";
    case PartModifier::OneOrMore:
      return U"+";
    case PartModifier::None:
      break;
  }
  return U"";
}

std::expected<std::vector<Part>, std::string> parse_pattern_string(std::u32string_view input,
                                                                   const PatternOptions& options,
                                                                   const EncodingCallback& encode) {
  auto tokens = tokenize(input, TokenizePolicy::Strict);
  if (!tokens) return std::unexpected(tokens.error());
  return PatternParser(std::move(*tokens), options, encode).run();
}

std::u32string generate_pattern_string(const std::vector<Part>& parts, const PatternOptions& options) {
  std::u32string result;
  for (std::size_t index = 0; index < parts.size(); ++index) {
    const Part& part = parts[index];
    const Part* previous = index > 0 ? &parts[index - 1] : nullptr;
    const Part* next = index + 1 < parts.size() ? &parts[index + 1] : nullptr;
    if (part.type == PartType::FixedText) {
      if (part.modifier == PartModifier::None) {
        result += escape_pattern_string(part.value);
      } else {
        result.append(U"{").append(escape_pattern_string(part.value)).append(U"}");
        result += modifier_string(part.modifier);
      }
      continue;
    }
    // Numbered names are left out of the output; parsing assigns them again in order.
    const bool custom_name = !part.name.empty() && !is_ascii_digit(part.name.front());
    // A suffix, or a prefix other than the one in the options, can only be expressed inside
    // braces.
    bool needs_grouping = !part.suffix.empty() || (!part.prefix.empty() && part.prefix != options.prefix);
    // A bare ":id" can swallow what follows. Before the text "x" it would read ":idx", so "{:id}x"
    // is written; before an unnamed group, that group's regexp would become the one of id. A
    // modifier here or a prefix on the next part already separates them.
    if (!needs_grouping && custom_name && part.type == PartType::SegmentWildcard &&
        part.modifier == PartModifier::None && next != nullptr && next->prefix.empty() && next->suffix.empty()) {
      if (next->type == PartType::FixedText) {
        needs_grouping = !next->value.empty() && is_valid_name_code_point(next->value.front(), false);
      } else {
        needs_grouping = !next->name.empty() && is_ascii_digit(next->name.front());
      }
    }
    // Text ending in the prefix character would lend it to this part when parsed again. Fixed "/"
    // followed by an id part without prefix is written "/{:id}", not "/:id".
    if (!needs_grouping && part.prefix.empty() && previous != nullptr && previous->type == PartType::FixedText &&
        !previous->value.empty() && !options.prefix.empty() && previous->value.back() == options.prefix.front()) {
      needs_grouping = true;
    }
    if (needs_grouping) result += U"{";
    result += escape_pattern_string(part.prefix);
    if (custom_name) result += U":" + part.name;
    if (part.type == PartType::Regexp) {
      result += U"(" + part.value + U")";
    } else if (part.type == PartType::SegmentWildcard && !custom_name) {
      result += U"(" + segment_wildcard_regexp(options) + U")";
    } else if (part.type == PartType::FullWildcard) {
      // "*" is written only where it cannot be taken for a modifier. Right after a bare ":id" it
      // would be one, so the wildcard becomes "(.*)" there. A named one needs the regexp as well,
      // as in ":id(.*)".
      if (!custom_name && (previous == nullptr || previous->type == PartType::FixedText ||
                           previous->modifier != PartModifier::None || needs_grouping || !part.prefix.empty())) {
        result += U"*";
      } else {
        result += U"(";
        result += kFullWildcardRegexp;
        result += U")";
      }
    }
    // A name followed by a name character would run on, so suffix "bar" after ":id" is written
    // "{:id\bar}".
    if (part.type == PartType::SegmentWildcard && custom_name && !part.suffix.empty() &&
        is_valid_name_code_point(part.suffix.front(), false)) {
      result += U"\\";
    }
    result += escape_pattern_string(part.suffix);
    if (needs_grouping) result += U"}";
    result += modifier_string(part.modifier);
  }
  return result;
}

}  // namespace corvela::url::pattern

// The constructor string parser of the WHATWG URL Pattern Standard
// (https://urlpattern.spec.whatwg.org/#constructor-string-parsing): splits "https://*.example.com/*"
// into protocol, hostname, pathname, ... without compiling them (only the protocol is compiled, to
// learn whether it can match a special scheme).
#include "text/utf8.h"
#include "url/pattern.h"
#include "url/pattern_component.h"
#include "url/pattern_init.h"
#include "url/pattern_tokenizer.h"

namespace corvela::url {
namespace {

using pattern::Token;
using pattern::TokenType;

// Init lasts until a protocol suffix or the end is seen. Authority is the undecided stage in which
// credentials may still come before the host. Neither stores text of its own.
enum class ParserState { Init, Protocol, Authority, Username, Password, Hostname, Port, Pathname, Search, Hash, Done };

pattern::EncodingCallback protocol_encoding() {
  return [](std::u32string_view text) -> std::expected<std::u32string, std::string> {
    auto canonical = pattern::canonicalize_protocol(text::to_utf8(text));
    if (!canonical) return std::unexpected(canonical.error());
    return text::to_code_points(*canonical);
  };
}

// A state machine over the tokens of the whole string. token_index_ is the current token,
// component_start_ the first one of the component being read, and token_increment_ the step to the
// next turn of the loop, 0 when a state change or rewind has already placed the index. What a
// stretch of text is may show only at its delimiter, so undecided text is scanned twice. `input`
// is held as a view and must outlive the parser, and run moves the result out, so it serves once.
class ConstructorStringParser {
 public:
  explicit ConstructorStringParser(std::u32string_view input) : input_(input) {}

  std::expected<UrlPatternInit, std::string> run() {
    auto tokens = pattern::tokenize(input_, pattern::TokenizePolicy::Lenient);
    if (!tokens) return std::unexpected(tokens.error());
    tokens_ = std::move(*tokens);
    while (token_index_ < tokens_.size()) {
      token_increment_ = 1;
      if (tokens_[token_index_].type == TokenType::End) {
        // The end came without a protocol suffix, so the pattern is relative. The first token then
        // decides the component: "?a" is a search, "#a" a hash, "a/b" a pathname.
        if (state_ == ParserState::Init) {
          rewind();
          if (is_hash_prefix())
            change_state(ParserState::Hash, 1);
          else if (is_search_prefix())
            change_state(ParserState::Search, 1);
          else
            change_state(ParserState::Pathname, 0);
          token_index_ += token_increment_;
          continue;
        }
        // No "@", "/", "?" or "#" turned up, so this is a host, perhaps with a port: "h:80" is
        // read again in Hostname to split at the colon.
        if (state_ == ParserState::Authority) {
          rewind_and_set_state(ParserState::Hostname);
          token_index_ += token_increment_;
          continue;
        }
        change_state(ParserState::Done, 0);
        break;
      }
      // Text inside braces is passed over, so a "/" or ":" within a group ends no component. The
      // closing token goes on to the switch, where none of the tests accept it.
      if (is_group_open()) {
        ++group_depth_;
        token_index_ += token_increment_;
        continue;
      }
      if (group_depth_ > 0) {
        if (is_group_close()) {
          --group_depth_;
        } else {
          token_index_ += token_increment_;
          continue;
        }
      }
      switch (state_) {
        case ParserState::Init:
          // The same colon is met again in Protocol, which handles the text before it.
          if (is_protocol_suffix()) rewind_and_set_state(ParserState::Protocol);
          break;
        case ParserState::Protocol:
          if (is_protocol_suffix()) {
            // Has to come before change_state, which moves component_start_ off the protocol text.
            if (auto flag = compute_protocol_matches_special_scheme(); !flag) return std::unexpected(flag.error());
            ParserState next = ParserState::Pathname;
            std::size_t skip = 1;
            if (next_is_authority_slashes()) {
              next = ParserState::Authority;
              skip = 3;
            } else if (protocol_matches_special_scheme_) {
              next = ParserState::Authority;
            }
            change_state(next, skip);
          }
          break;
        case ParserState::Authority:
          // An "@" proves there are credentials, so the text is read again as Username; another
          // delimiter first proves there are none.
          if (is_identity_terminator())
            rewind_and_set_state(ParserState::Username);
          else if (is_pathname_start() || is_search_prefix() || is_hash_prefix())
            rewind_and_set_state(ParserState::Hostname);
          break;
        case ParserState::Username:
          if (is_password_prefix())
            change_state(ParserState::Password, 1);
          else if (is_identity_terminator())
            change_state(ParserState::Hostname, 1);
          break;
        case ParserState::Password:
          if (is_identity_terminator()) change_state(ParserState::Hostname, 1);
          break;
        case ParserState::Hostname:
          // Colons within brackets belong to an IPv6 address: in "[::1]:80" only the last one, at
          // depth 0, starts the port.
          if (is_ipv6_open())
            ++ipv6_bracket_depth_;
          else if (is_ipv6_close())
            --ipv6_bracket_depth_;
          else if (is_port_prefix() && ipv6_bracket_depth_ == 0)
            change_state(ParserState::Port, 1);
          else if (is_pathname_start())
            change_state(ParserState::Pathname, 0);
          else if (is_search_prefix())
            change_state(ParserState::Search, 1);
          else if (is_hash_prefix())
            change_state(ParserState::Hash, 1);
          break;
        case ParserState::Port:
          if (is_pathname_start())
            change_state(ParserState::Pathname, 0);
          else if (is_search_prefix())
            change_state(ParserState::Search, 1);
          else if (is_hash_prefix())
            change_state(ParserState::Hash, 1);
          break;
        case ParserState::Pathname:
          if (is_search_prefix())
            change_state(ParserState::Search, 1);
          else if (is_hash_prefix())
            change_state(ParserState::Hash, 1);
          break;
        case ParserState::Search:
          // A further "?" is ordinary text here. Once in Hash, only the end of the input stops the
          // component.
          if (is_hash_prefix()) change_state(ParserState::Hash, 1);
          break;
        case ParserState::Hash:
        case ParserState::Done:
          break;
      }
      token_index_ += token_increment_;
    }
    // A host without a port gets an empty port, not an absent one, so process_init takes it as
    // given and does not leave the default in place.
    if (result_.hostname && !result_.port) result_.port = std::string();
    return std::move(result_);
  }

 private:
  std::optional<std::string>* member(ParserState state) {
    switch (state) {
      case ParserState::Protocol:
        return &result_.protocol;
      case ParserState::Username:
        return &result_.username;
      case ParserState::Password:
        return &result_.password;
      case ParserState::Hostname:
        return &result_.hostname;
      case ParserState::Port:
        return &result_.port;
      case ParserState::Pathname:
        return &result_.pathname;
      case ParserState::Search:
        return &result_.search;
      case ParserState::Hash:
        return &result_.hash;
      default:
        return nullptr;
    }
  }

  static bool in(ParserState s, std::initializer_list<ParserState> set) {
    for (const ParserState t : set) {
      if (s == t) return true;
    }
    return false;
  }

  // Ends the current component at the current token and starts the next one `skip` tokens on. The
  // text has to be cut first, while state_ and both indexes still describe the old component. A
  // "?" or "#" is skipped as a mere separator, but "/" belongs to the pathname and is kept with
  // skip 0.
  void change_state(ParserState new_state, std::size_t skip) {
    if (auto* m = member(state_)) *m = make_component_string();
    using S = ParserState;
    if (state_ != S::Init && new_state != S::Done) {
      if (in(state_, {S::Protocol, S::Authority, S::Username, S::Password}) &&
          in(new_state, {S::Port, S::Pathname, S::Search, S::Hash}) && !result_.hostname) {
        result_.hostname = std::string();
      }
      if (in(state_, {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port}) &&
          in(new_state, {S::Search, S::Hash}) && !result_.pathname) {
        result_.pathname.emplace(protocol_matches_special_scheme_ ? 1 : 0, '/');
      }
      if (in(state_, {S::Protocol, S::Authority, S::Username, S::Password, S::Hostname, S::Port, S::Pathname}) &&
          new_state == S::Hash && !result_.search) {
        result_.search = std::string();
      }
    }
    state_ = new_state;
    token_index_ += skip;
    component_start_ = token_index_;
    token_increment_ = 0;
  }

  void rewind() {
    token_index_ = component_start_;
    token_increment_ = 0;
  }
  // Stores nothing and keeps component_start_, since the same text is only read under another
  // state.
  void rewind_and_set_state(ParserState state) {
    rewind();
    state_ = state;
  }

  // Lookahead may pass the end, as next_is_authority_slashes does by two tokens, and then sees the
  // last token.
  const Token& safe_token(std::size_t index) const {
    if (index < tokens_.size()) return tokens_[index];
    return tokens_.back();  // the End token
  }

  // Only tokens for single characters count, so the ":" of a name such as ":id" is no delimiter.
  bool is_non_special_pattern_char(std::size_t index, char32_t value) const {
    const Token& token = safe_token(index);
    if (token.value.size() != 1 || token.value[0] != value) return false;
    return token.type == TokenType::Char || token.type == TokenType::EscapedChar ||
           token.type == TokenType::InvalidChar;
  }

  bool is_group_open() const { return tokens_[token_index_].type == TokenType::Open; }
  bool is_group_close() const { return tokens_[token_index_].type == TokenType::Close; }
  bool is_protocol_suffix() const { return is_non_special_pattern_char(token_index_, U':'); }
  bool next_is_authority_slashes() const {
    return is_non_special_pattern_char(token_index_ + 1, U'/') && is_non_special_pattern_char(token_index_ + 2, U'/');
  }
  bool is_identity_terminator() const { return is_non_special_pattern_char(token_index_, U'@'); }
  bool is_password_prefix() const { return is_non_special_pattern_char(token_index_, U':'); }
  bool is_port_prefix() const { return is_non_special_pattern_char(token_index_, U':'); }
  bool is_pathname_start() const { return is_non_special_pattern_char(token_index_, U'/'); }
  bool is_search_prefix() const {
    // A literal "?" starts the search at once. Otherwise the token before it decides: in "/:id?"
    // it follows a name and is a modifier, in "/a?b" it follows plain text and starts the search.
    // Index 0 is tested before the subtraction, which would wrap.
    if (is_non_special_pattern_char(token_index_, U'?')) return true;
    if (tokens_[token_index_].value != U"?") return false;
    if (token_index_ == 0) return true;
    const TokenType previous = safe_token(token_index_ - 1).type;
    return !(previous == TokenType::Name || previous == TokenType::Regexp || previous == TokenType::Close ||
             previous == TokenType::Asterisk);
  }
  bool is_hash_prefix() const { return is_non_special_pattern_char(token_index_, U'#'); }
  bool is_ipv6_open() const { return is_non_special_pattern_char(token_index_, U'['); }
  bool is_ipv6_close() const { return is_non_special_pattern_char(token_index_, U']'); }

  // Token indexes are positions in input_, so the slice keeps braces and escapes as written. The
  // current token is excluded.
  std::string make_component_string() const {
    const std::size_t start = safe_token(component_start_).index;
    const std::size_t end = tokens_[token_index_].index;
    return text::to_utf8(input_.substr(start, end - start));
  }

  // One special scheme among those the pattern can match is enough: "http{s}?" and "*" both set
  // the flag.
  std::expected<void, std::string> compute_protocol_matches_special_scheme() {
    auto component =
        pattern::compile_component(make_component_string(), protocol_encoding(), pattern::default_options());
    if (!component) return std::unexpected(component.error());
    if (pattern::matches_special_scheme(*component)) protocol_matches_special_scheme_ = true;
    return {};
  }

  std::u32string_view input_;
  std::vector<Token> tokens_;
  UrlPatternInit result_;
  std::size_t component_start_ = 0;
  std::size_t token_index_ = 0;
  std::size_t token_increment_ = 1;
  std::size_t group_depth_ = 0;
  long ipv6_bracket_depth_ = 0;
  bool protocol_matches_special_scheme_ = false;
  ParserState state_ = ParserState::Init;
};

}  // namespace

std::expected<UrlPatternInit, std::string> parse_constructor_string(std::string_view input,
                                                                    std::optional<std::string_view> base_url) {
  if (input.size() > pattern::kMaxPatternText) return std::unexpected("patrón de URL no válido: es demasiado largo");
  const std::u32string code_points = text::to_code_points(input);
  // The parser only views code_points, which therefore has to live until run has returned.
  auto init = ConstructorStringParser(code_points).run();
  if (!init) return std::unexpected("patrón de URL no válido: " + init.error());
  // "/a" yields no protocol of its own, so only a base URL can supply one.
  if (!base_url && !init->protocol) {
    return std::unexpected("patrón de URL no válido: un patrón relativo necesita una URL base");
  }
  if (base_url) init->base_url = std::string(*base_url);
  return init;
}

}  // namespace corvela::url

/*
 * Splits a pattern into tokens in one left-to-right pass. index_ marks where the current token
 * starts, while next_index_ runs ahead of it as code points are read; adding a token is what moves
 * index_ forward. Names and regexp groups have their own scanners, which work on a local position
 * and commit it only at the end. Errors either stop the pass or turn into a token, depending on
 * the policy, so a scanner's false return means "stop", not "no match".
 */
#include "url/pattern_tokenizer.h"

#include <optional>

#include "url/pattern_text.h"

namespace corvela::url::pattern {
namespace {

class Tokenizer {
 public:
  Tokenizer(std::u32string_view input, TokenizePolicy policy) : input_(input), policy_(policy) {}

  // Good for one call per object, since the tokens are moved out at the end. Empty input yields
  // just the End token at index 0.
  std::expected<std::vector<Token>, std::string> run() {
    while (index_ < input_.size()) {
      // Starts again from index_, because a scanner may have left next_index_ past the end of its
      // token: a name reads one code point too many to find where it stops.
      seek_and_get_next(index_);
      if (code_point_ == U'*') {
        add_default_position_and_length(TokenType::Asterisk);
      } else if (code_point_ == U'+' || code_point_ == U'?') {
        add_default_position_and_length(TokenType::OtherModifier);
      } else if (code_point_ == U'\\') {
        if (index_ == input_.size() - 1) {
          if (!error(next_index_, index_, "una barra inversa al final")) return fail();
          continue;
        }
        // The value starts after the backslash but the token's index stays on it: for "\:" at 4,
        // index is 4 and the value is ":".
        const std::size_t escaped_index = next_index_;
        get_next();
        add(TokenType::EscapedChar, next_index_, escaped_index, next_index_ - escaped_index);
      } else if (code_point_ == U'{') {
        add_default_position_and_length(TokenType::Open);
      } else if (code_point_ == U'}') {
        add_default_position_and_length(TokenType::Close);
      } else if (code_point_ == U':') {
        if (!name()) return fail();
      } else if (code_point_ == U'(') {
        if (!regexp()) return fail();
      } else {
        add_default_position_and_length(TokenType::Char);
      }
    }
    add(TokenType::End, index_, index_, 0);
    return std::move(tokens_);
  }

 private:
  // Takes the longest run of name code points after the colon. For ":id/x" the scan stops at 3 on
  // "/", giving the value "id", and the next token starts at that "/".
  bool name() {
    std::size_t name_position = next_index_;
    const std::size_t name_start = name_position;
    while (name_position < input_.size()) {
      seek_and_get_next(name_position);
      if (!is_valid_name_code_point(code_point_, name_position == name_start)) break;
      name_position = next_index_;
    }
    // Under the lenient policy only the ":" becomes InvalidChar, and the code point after it is
    // tokenized afresh.
    if (name_position <= name_start) return error(name_start, index_, "un nombre de grupo vacío o no válido");
    add(TokenType::Name, name_position, name_start, name_position - name_start);
    return true;
  }

  // Finds the parenthesis that closes the group by counting depth. An escaped parenthesis doesn't
  // count, but one in a character class does, as brackets get no special treatment. On a lenient
  // error only the opening "(" becomes InvalidChar and the text after it is read again as ordinary
  // pattern.
  bool regexp() {
    std::size_t depth = 1;
    std::size_t regexp_position = next_index_;
    const std::size_t regexp_start = regexp_position;
    bool failed = false;
    while (regexp_position < input_.size()) {
      seek_and_get_next(regexp_position);
      if (!is_ascii(code_point_)) {
        if (!error(regexp_start, index_, "un carácter no ASCII en una expresión regular")) return false;
        failed = true;
        break;
      }
      if (regexp_position == regexp_start && code_point_ == U'?') {
        if (!error(regexp_start, index_, "una expresión regular que empieza por \"?\"")) return false;
        failed = true;
        break;
      }
      if (code_point_ == U'\\') {
        if (regexp_position == input_.size() - 1) {
          if (!error(regexp_start, index_, "una barra inversa al final de una expresión regular")) return false;
          failed = true;
          break;
        }
        // The escaped code point is skipped as a pair with its backslash, so "\)" can't close the
        // group; it still has to be ASCII.
        get_next();
        if (!is_ascii(code_point_)) {
          if (!error(regexp_start, index_, "un carácter no ASCII en una expresión regular")) return false;
          failed = true;
          break;
        }
        regexp_position = next_index_;
        continue;
      }
      if (code_point_ == U')') {
        --depth;
        if (depth == 0) {
          regexp_position = next_index_;
          break;
        }
      } else if (code_point_ == U'(') {
        ++depth;
        // A "(" in last place has nothing after it to peek at, and get_next() would read past the
        // input.
        if (regexp_position == input_.size() - 1) {
          if (!error(regexp_start, index_, "una expresión regular sin cerrar")) return false;
          failed = true;
          break;
        }
        const std::size_t temporary_position = next_index_;
        get_next();
        if (code_point_ != U'?') {
          if (!error(regexp_start, index_, "un grupo de captura dentro de una expresión regular")) return false;
          failed = true;
          break;
        }
        // Undoes the peek, so the "?" goes through the loop like any other code point.
        next_index_ = temporary_position;
      }
      regexp_position = next_index_;
    }
    // The error has already added its token and moved index_; going on would report the same group
    // twice.
    if (failed) return true;
    if (depth != 0) return error(regexp_start, index_, "una expresión regular sin cerrar");
    // Leaves out the closing parenthesis: "(a(?:b))" ends with regexp_position 8 and regexp_start
    // 1, so the length is 6, "a(?:b)".
    const std::size_t regexp_length = regexp_position - regexp_start - 1;
    if (regexp_length == 0) return error(regexp_start, index_, "una expresión regular vacía");
    add(TokenType::Regexp, regexp_position, regexp_start, regexp_length);
    return true;
  }

  // Under the strict policy the first error ends tokenizing; under the lenient one the code points
  // from value_position to next_position become one InvalidChar token and tokenizing goes on.
  bool error(std::size_t next_position, std::size_t value_position, const char* what) {
    if (policy_ == TokenizePolicy::Strict) {
      // index_ is still the start of the token, so an error deep inside a group is reported at its
      // "(".
      message_ = std::string("hay ") + what + " en la posición " + std::to_string(index_);
      return false;
    }
    add(TokenType::InvalidChar, next_position, value_position, next_position - value_position);
    return true;
  }

  std::unexpected<std::string> fail() { return std::unexpected(message_); }

  // Has no bounds check: callers make sure that next_index_ is inside the input.
  void get_next() {
    code_point_ = input_[next_index_];
    ++next_index_;
  }
  void seek_and_get_next(std::size_t index) {
    next_index_ = index;
    get_next();
  }

  void add(TokenType type, std::size_t next_position, std::size_t value_position, std::size_t value_length) {
    // The token records index_ before it moves on, and copies its text, so tokens don't depend on
    // the input's lifetime.
    tokens_.push_back(Token{type, index_, std::u32string(input_.substr(value_position, value_length))});
    index_ = next_position;
  }
  void add_default_position_and_length(TokenType type) { add(type, next_index_, index_, next_index_ - index_); }

  std::u32string_view input_;
  TokenizePolicy policy_;
  std::vector<Token> tokens_;
  std::size_t index_ = 0;
  std::size_t next_index_ = 0;
  char32_t code_point_ = 0;
  std::string message_;
};

}  // namespace

std::expected<std::vector<Token>, std::string> tokenize(std::u32string_view input, TokenizePolicy policy) {
  return Tokenizer(input, policy).run();
}

}  // namespace corvela::url::pattern

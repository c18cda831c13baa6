// The basic URL parser of the WHATWG URL Standard (https://url.spec.whatwg.org/#concept-basic-url-parser),
// written as its state machine. The input is walked byte by byte: every test the states make is on
// ASCII, and a non-ASCII code point is percent-encoded byte by byte, which is what UTF-8
// percent-encoding of that code point gives.

#include <cstddef>
#include <cstdint>

#include "text/utf8.h"
#include "url/host.h"
#include "url/percent_encode.h"
#include "url/url.h"

namespace corvela::url {
namespace {

// Turns a URL string into a Url, afresh or by changing part of an existing one when
// parse_with_override names a start state. The public functions pass the input through
// prepare_input to a Parser, whose run() loop reads one byte, lets the current state act on it,
// and moves on. States share pointer_, buffer_ and the flags, and write their results straight
// into url_. A state that leaves a byte to its successor steps pointer_ back by one, so the loop's
// increment lands on that byte again. The end of input reaches the states as kEof, like one more
// byte.
constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_alphanumeric(int c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
char ascii_lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_ascii_alpha(s[0]) && s[1] == ':';
}

// A drive letter counts only as a whole segment: "C:", "C:/x" and "C|?q" match, while "C:x" does
// not, because its third byte carries the segment on.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  if (s.size() == 2) return true;
  const char third = s[2];
  return third == '/' || third == '\\' || third == '?' || third == '#';
}

bool equals_ascii_ci(std::string_view a, std::string_view lower) {
  if (a.size() != lower.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(static_cast<unsigned char>(a[i])) != lower[i]) return false;
  }
  return true;
}

bool is_single_dot_segment(std::string_view s) { return s == "." || equals_ascii_ci(s, "%2e"); }

bool is_double_dot_segment(std::string_view s) {
  return s == ".." || equals_ascii_ci(s, ".%2e") || equals_ascii_ci(s, "%2e.") || equals_ascii_ci(s, "%2e%2e");
}

// Drops the last segment for ".." and for relative references, but a file path made of just a
// drive letter stays, so ".." cannot climb above "C:". An empty path is left empty.
void shorten_path(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && is_normalized_windows_drive_letter(url.path[0])) return;
  if (!url.path.empty()) url.path.pop_back();
}

void append_encoded_byte(std::string& out, int c, EncodeSet set) {
  const auto byte = static_cast<unsigned char>(c);
  if (in_encode_set(byte, set)) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  } else {
    out += static_cast<char>(byte);
  }
}

// Decimal port digits; long runs saturate instead of overflowing.
std::uint32_t parse_port_digits(std::string_view digits) {
  std::uint32_t value = 0;
  for (const char d : digits) {
    value = value * 10 + static_cast<std::uint32_t>(d - '0');
    // Stopping here keeps `value` at 65535 or less before each multiplication, so no step exceeds
    // 655359. The Port state refuses the 65536; leading zeros do no harm, "00080" gives 80.
    if (value > 65535) return 65536;
  }
  return value;
}

// Leading and trailing C0 controls and spaces are dropped when parsing a new URL; tabs and
// newlines anywhere are dropped always; invalid UTF-8 becomes U+FFFD. `storage` keeps the bytes
// when a copy is needed.
std::string_view prepare_input(std::string_view input, bool trim, std::string& storage) {
  if (trim) {
    while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) input.remove_prefix(1);
    while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) input.remove_suffix(1);
  }
  // One pass finds whether anything needs changing: tabs and newlines, or non-ASCII bytes that
  // might not be valid UTF-8.
  bool has_tab_or_newline = false;
  bool has_non_ascii = false;
  for (const char c : input) {
    has_tab_or_newline |= c == '\t' || c == '\n' || c == '\r';
    has_non_ascii |= static_cast<unsigned char>(c) >= 0x80;
  }
  if (has_tab_or_newline) {
    storage.reserve(input.size());
    for (const char c : input) {
      if (c != '\t' && c != '\n' && c != '\r') storage += c;
    }
    input = storage;
  }
  if (has_non_ascii && !text::is_valid_utf8(input)) {
    storage = text::utf8_lossy(input);
    input = storage;
  }
  // The view points either at the caller's bytes or into `storage`, so both have to outlive the
  // Parser that reads it.
  return input;
}

// Relative and RelativeSlash dereference base_ without a test. A plain parse reaches them only
// through NoScheme, which returns on a null base, or SpecialRelativeOrAuthority, which Scheme
// enters only with a base; an override could start in them directly.
bool state_needs_base(State state) {
  return state == State::NoScheme || state == State::SpecialRelativeOrAuthority || state == State::Relative ||
         state == State::RelativeSlash;
}

// Keeps a view of the input, a pointer to the base and a reference to the Url, owning none of
// them, so all three must live through run(). Nothing resets pointer_, buffer_ or the flags when
// run() starts, so each parse needs a new Parser.
class Parser {
 public:
  Parser(std::string_view input, const Url* base, Url& url, std::optional<State> state_override)
      : input_(input), base_(base), url_(url), override_(state_override) {}

  // False means failure, though parts found earlier may already be written to url_. Under an
  // override, true can also mean that a scheme change was ignored.
  bool run();

 private:
  // The byte at `i`, or kEof outside the input.
  int at(std::ptrdiff_t i) const {
    return i >= 0 && i < size() ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)]) : kEof;
  }
  std::ptrdiff_t size() const { return static_cast<std::ptrdiff_t>(input_.size()); }
  std::string_view remaining() const {
    return pointer_ + 1 < size() ? input_.substr(static_cast<std::size_t>(pointer_ + 1)) : std::string_view{};
  }
  std::string_view from_pointer() const {
    return pointer_ < size() ? input_.substr(static_cast<std::size_t>(pointer_)) : std::string_view{};
  }
  bool special() const { return special_; }

  // Takes the bytes from pointer_ up to (not including) the first one that `stop` accepts,
  // percent-encoding those of `set` (or none when `set` is absent), and leaves pointer_ on the
  // last byte taken. Taking a plain run in one step is the same as taking it byte by byte.
  template <typename Stop>
  void take_run(std::string& out, std::optional<EncodeSet> set, Stop stop) {
    // Callers make sure the byte at pointer_ is not a stop byte, or first step past a byte they
    // have stored, as Host does. An empty run puts pointer_ one back, so without that the loop
    // would read the same byte for ever.
    std::ptrdiff_t end = pointer_;
    while (end < size() && !stop(input_[static_cast<std::size_t>(end)])) ++end;
    const std::string_view run =
        input_.substr(static_cast<std::size_t>(pointer_), static_cast<std::size_t>(end - pointer_));
    if (set) {
      for (const char b : run) append_encoded_byte(out, static_cast<unsigned char>(b), *set);
    } else {
      out += run;
    }
    pointer_ = end - 1;
  }
  void set_scheme(std::string scheme) {
    url_.scheme = std::move(scheme);
    special_ = is_special_scheme(url_.scheme);
  }

  std::string_view input_;
  const Url* base_;
  Url& url_;
  std::optional<State> override_;
  State state_ = State::SchemeStart;
  // Signed because it drops to -1 when a state steps back from the first byte or Scheme starts
  // over; the loop's increment brings it to 0 before the next read.
  std::ptrdiff_t pointer_ = 0;
  // Holds the part being read: scheme, credentials or host, port digits, or path segment. It is
  // emptied before the next part begins, except when FileHost finds a drive letter and hands it on
  // to Path.
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
  bool special_ = false;  // whether url_.scheme is special, kept in step with it
};

bool Parser::run() {
  state_ = override_.value_or(State::SchemeStart);
  const bool has_override = override_.has_value();
  special_ = is_special_scheme(url_.scheme);

  for (;; ++pointer_) {
    const int c = at(pointer_);
    switch (state_) {
      case State::SchemeStart:
        if (is_ascii_alpha(c)) {
          buffer_ += ascii_lower(c);
          state_ = State::Scheme;
        } else if (!has_override) {
          state_ = State::NoScheme;
          --pointer_;
        } else {
          return false;
        }
        break;

      case State::Scheme:
        if (is_ascii_alphanumeric(c) || c == '+' || c == '-' || c == '.') {
          buffer_ += ascii_lower(c);
        } else if (c == ':') {
          if (has_override) {
            // A scheme change may not move a URL between special and non-special, nor make a
            // URL with credentials, a port or an empty host into a file URL.
            const bool buffer_special = is_special_scheme(buffer_);
            if (special() != buffer_special) return true;
            if ((url_.includes_credentials() || url_.port) && buffer_ == "file") return true;
            if (url_.scheme == "file" && url_.host && url_.host->empty()) return true;
          }
          set_scheme(buffer_);
          if (has_override) {
            // A port that is the default of the new scheme is dropped, as the Port state does:
            // http with port 443 turned into https ends with no port.
            if (url_.port && url_.port == default_port(url_.scheme)) url_.port.reset();
            return true;
          }
          buffer_.clear();
          if (url_.scheme == "file") {
            state_ = State::File;
          } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {
            state_ = State::SpecialRelativeOrAuthority;
          } else if (special()) {
            state_ = State::SpecialAuthoritySlashes;
          } else if (remaining().starts_with('/')) {
            // For "foo:/bar" the extra increment skips the first slash, so PathOrAuthority judges
            // the byte after it: a second slash would open an authority, while 'b' is handed to
            // Path and the segment becomes "bar".
            state_ = State::PathOrAuthority;
            ++pointer_;
          } else {
            url_.path.clear();
            url_.has_opaque_path = true;
            url_.opaque_path.clear();
            state_ = State::OpaquePath;
          }
        } else if (!has_override) {
          // In "foo/bar" the slash shows that "foo" was no scheme; the collected letters are
          // dropped and reading restarts from 'f' as a relative reference.
          buffer_.clear();
          state_ = State::NoScheme;
          pointer_ = -1;  // start over
        } else {
          return false;
        }
        break;

      case State::NoScheme:
        // A base with an opaque path has no segments to resolve against, so only a fragment can be
        // added to it: "#top" works, "x" fails.
        if (base_ == nullptr || (base_->has_opaque_path && c != '#')) return false;
        if (base_->has_opaque_path && c == '#') {
          set_scheme(base_->scheme);
          url_.path = base_->path;
          url_.has_opaque_path = base_->has_opaque_path;
          url_.opaque_path = base_->opaque_path;
          url_.query = base_->query;
          url_.fragment.emplace();
          state_ = State::Fragment;
        } else if (base_->scheme != "file") {
          state_ = State::Relative;
          --pointer_;
        } else {
          state_ = State::File;
          --pointer_;
        }
        break;

      case State::SpecialRelativeOrAuthority:
        if (c == '/' && remaining().starts_with('/')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::Relative;
          --pointer_;
        }
        break;

      case State::PathOrAuthority:
        if (c == '/') {
          state_ = State::Authority;
        } else {
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::Relative:
        set_scheme(base_->scheme);
        if (c == '/') {
          state_ = State::RelativeSlash;
        } else if (special() && c == '\\') {
          state_ = State::RelativeSlash;
        } else {
          // What survives depends on the next byte. Against a base with path /a/b and query q, an
          // empty input keeps both, "?r" keeps the path, and "c" drops the query and the last
          // segment, leaving ["a"] for Path to add "c" to. The base's fragment is not copied.
          url_.username = base_->username;
          url_.password = base_->password;
          url_.host = base_->host;
          url_.port = base_->port;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query.emplace();
            state_ = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            shorten_path(url_);
            state_ = State::Path;
            --pointer_;
          }
        }
        break;

      case State::RelativeSlash:
        if (special() && (c == '/' || c == '\\')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
        } else if (c == '/') {
          state_ = State::Authority;
        } else {
          url_.username = base_->username;
          url_.password = base_->password;
          url_.host = base_->host;
          url_.port = base_->port;
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::SpecialAuthoritySlashes:
        if (c == '/' && remaining().starts_with('/')) {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          ++pointer_;
        } else {
          state_ = State::SpecialAuthorityIgnoreSlashes;
          --pointer_;
        }
        break;

      case State::SpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state_ = State::Authority;
          --pointer_;
        }
        break;

      case State::Authority:
        if (c == '@') {
          // Only the last '@' ends the credentials; earlier ones belong to them.
          std::string& first_target = password_token_seen_ ? url_.password : url_.username;
          // The "%40" stands for the previous '@', now known not to be the last. In "a@b@h" the
          // first '@' makes the username "a" and the second makes it "a%40b". Once a ':' has been
          // seen, the text goes to the password instead.
          if (at_sign_seen_) first_target += "%40";
          at_sign_seen_ = true;
          for (const char b : buffer_) {
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            append_encoded_byte(password_token_seen_ ? url_.password : url_.username, static_cast<unsigned char>(b),
                                EncodeSet::Userinfo);
          }
          buffer_.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          if (at_sign_seen_ && buffer_.empty()) return false;
          // The bytes since the last '@' turn out to be host and port. For "user@h:8/" the buffer
          // is "h:8"; going back 3 + 1 bytes and then taking the loop's increment puts Host on
          // 'h'. The count is right because the buffer holds raw bytes, not percent-encoded ones.
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state_ = State::Host;
        } else {
          const bool is_special = special();
          take_run(buffer_, std::nullopt, [is_special](char b) {
            return b == '@' || b == '/' || b == '?' || b == '#' || (is_special && b == '\\');
          });
        }
        break;

      case State::Host:
      case State::Hostname:
        if (has_override && url_.scheme == "file") {
          --pointer_;
          state_ = State::FileHost;
        } else if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return false;
          if (override_ == State::Hostname) return false;
          auto host = parse_host(buffer_, !special());
          if (!host) return false;
          url_.host = std::move(*host);
          buffer_.clear();
          // Under a Host override the run goes on into the port, so "h:8080" sets both; a Hostname
          // override has already returned above.
          state_ = State::Port;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
          --pointer_;
          // Only a non-special scheme may have an empty host, and an override may not empty it
          // while credentials or a port are present.
          if (special() && buffer_.empty()) return false;
          if (has_override && buffer_.empty() && (url_.includes_credentials() || url_.port)) return false;
          auto host = parse_host(buffer_, !special());
          if (!host) return false;
          url_.host = std::move(*host);
          buffer_.clear();
          state_ = State::PathStart;
          if (has_override) return true;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_ += static_cast<char>(c);
          // `c` is stored already, so the run starts one byte on; if it is empty, pointer_ falls
          // back on `c`. Brackets and colons end a run so that each passes through the tests
          // above: in "[::1]:80" the inner colons are kept and the one after ']' ends the host.
          ++pointer_;
          const bool is_special = special();
          take_run(buffer_, std::nullopt, [is_special](char b) {
            return b == ':' || b == '/' || b == '?' || b == '#' || b == '[' || b == ']' || (is_special && b == '\\');
          });
        }
        break;

      case State::Port:
        if (is_ascii_digit(c)) {
          buffer_ += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\') || has_override) {
          // Under an override any non-digit ends the number, so "8080abc" sets 8080, and with no
          // digits at all the change fails. A plain parse refuses the 'a' but accepts an empty
          // port, as in "h:/".
          if (!buffer_.empty()) {
            const std::uint32_t port = parse_port_digits(buffer_);
            if (port > 65535) return false;
            if (default_port(url_.scheme) == port) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
            if (has_override) return true;
          }
          if (has_override) return false;
          state_ = State::PathStart;
          --pointer_;
        } else {
          return false;
        }
        break;

      case State::File:
        if (url_.scheme != "file") set_scheme("file");
        url_.host.emplace();
        if (c == '/' || c == '\\') {
          state_ = State::FileSlash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query.emplace();
            state_ = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          } else if (c != kEof) {
            url_.query.reset();
            // A reference that names its own drive ignores the base's path: "C|/x" against /D:/a
            // starts from an empty path and gives /C:/x, while "x" drops the "a" and gives /D:/x.
            if (!starts_with_windows_drive_letter(from_pointer())) {
              shorten_path(url_);
            } else {
              url_.path.clear();
            }
            state_ = State::Path;
            --pointer_;
          }
        } else {
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::FileSlash:
        if (c == '/' || c == '\\') {
          state_ = State::FileHost;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            // A path from the root stays on the base's drive: "/x" against /C:/a gives /C:/x,
            // whereas "/D:/x" brings its own.
            if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
                is_normalized_windows_drive_letter(base_->path[0])) {
              url_.path.push_back(base_->path[0]);
            }
          }
          state_ = State::Path;
          --pointer_;
        }
        break;

      case State::FileHost:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (!has_override && is_windows_drive_letter(buffer_)) {
            // "file://C|/" names a drive, not a host: the buffer goes on into the path.
            state_ = State::Path;
          } else if (buffer_.empty()) {
            url_.host.emplace();
            if (has_override) return true;
            state_ = State::PathStart;
          } else {
            auto host = parse_host(buffer_, !special());
            if (!host) return false;
            if (*host == "localhost") host->clear();
            url_.host = std::move(*host);
            if (has_override) return true;
            buffer_.clear();
            state_ = State::PathStart;
          }
        } else {
          buffer_ += static_cast<char>(c);
        }
        break;

      case State::PathStart:
        if (special()) {
          state_ = State::Path;
          // A special URL gets a path even when the input ends here: Path then sees kEof with an
          // empty buffer and adds one empty segment. A non-special URL that ends here keeps an
          // empty path.
          if (c != '/' && c != '\\') --pointer_;
        } else if (!has_override && c == '?') {
          url_.query.emplace();
          state_ = State::Query;
        } else if (!has_override && c == '#') {
          url_.fragment.emplace();
          state_ = State::Fragment;
        } else if (c != kEof) {
          state_ = State::Path;
          if (c != '/') --pointer_;
        } else if (has_override && !url_.host) {
          url_.path.emplace_back();
        }
        break;

      case State::Path: {
        const bool slash = c == '/' || (special() && c == '\\');
        if (c == kEof || slash || (!has_override && (c == '?' || c == '#'))) {
          // A dot segment at the very end still leaves an empty segment, so the path ends in a
          // slash: "/a/b/.." goes from ["a","b"] to ["a",""]. In "/a/../b" the slash after the
          // dots adds nothing and "b" follows directly.
          if (is_double_dot_segment(buffer_)) {
            shorten_path(url_);
            if (!slash) url_.path.emplace_back();
          } else if (is_single_dot_segment(buffer_)) {
            if (!slash) url_.path.emplace_back();
          } else {
            if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
            url_.path.push_back(std::move(buffer_));
          }
          // The move above leaves buffer_ with unspecified contents, so it must be cleared before
          // the next segment is appended.
          buffer_.clear();
          if (c == '?') {
            url_.query.emplace();
            state_ = State::Query;
          } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          }
        } else {
          const bool is_special = special();
          take_run(buffer_, EncodeSet::Path, [is_special, has_override](char b) {
            return b == '/' || (is_special && b == '\\') || (!has_override && (b == '?' || b == '#'));
          });
        }
        break;
      }

      case State::OpaquePath:
        if (c == '?') {
          url_.query.emplace();
          state_ = State::Query;
        } else if (c == '#') {
          url_.fragment.emplace();
          state_ = State::Fragment;
        } else if (c == ' ') {
          // A space right before the query or fragment would be lost to trimming when the URL
          // is parsed again, so that one is encoded.
          const std::string_view rest = remaining();
          url_.opaque_path += rest.starts_with('?') || rest.starts_with('#') ? "%20" : " ";
        } else if (c != kEof) {
          take_run(url_.opaque_path, EncodeSet::C0Control, [](char b) { return b == '?' || b == '#' || b == ' '; });
        }
        break;

      case State::Query:
        if ((!has_override && c == '#') || c == kEof) {
          if (c == '#') {
            url_.fragment.emplace();
            state_ = State::Fragment;
          }
        } else {
          if (!url_.query) url_.query.emplace();
          take_run(*url_.query, special() ? EncodeSet::SpecialQuery : EncodeSet::Query,
                   [has_override](char b) { return !has_override && b == '#'; });
        }
        break;

      case State::Fragment:
        if (c != kEof) {
          if (!url_.fragment) url_.fragment.emplace();
          take_run(*url_.fragment, EncodeSet::Fragment, [](char) { return false; });
        }
        break;
    }
    // Tested after the state has acted, so that kEof reaches it first. A state that stepped back
    // has pointer_ below size() and the loop goes round again, which lets a host at the end of the
    // input pass through PathStart and Path.
    if (pointer_ >= size()) break;
  }
  return true;
}

}  // namespace

std::optional<Url> parse(std::string_view input, const Url* base) {
  std::string storage;
  const std::string_view prepared = prepare_input(input, true, storage);
  Url url;
  if (!Parser(prepared, base, url, std::nullopt).run()) return std::nullopt;
  return url;
}

// The base is parsed without a base of its own, and if that fails the result is empty even for an
// absolute `input`.
std::optional<Url> parse(std::string_view input, std::string_view base) {
  const auto base_url = parse(base);
  if (!base_url) return std::nullopt;
  return parse(input, &*base_url);
}

// Changes `url` in place. Path segments, query and fragment bytes are added to what is there, so a
// caller that means to replace them clears them first.
bool parse_with_override(std::string_view input, Url& url, State state_override) {
  // These states resolve the input against a base URL, and an override has none.
  if (state_needs_base(state_override)) return false;
  std::string storage;
  const std::string_view prepared = prepare_input(input, false, storage);
  return Parser(prepared, nullptr, url, state_override).run();
}

}  // namespace corvela::url

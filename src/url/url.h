// URL records, the basic URL parser and the URL serializer of the WHATWG URL Standard
// (https://url.spec.whatwg.org/). Input is UTF-8 bytes; invalid sequences read as U+FFFD.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "url/host.h"

namespace corvela::url {

// The URL record. Strings are kept already percent-encoded, as the serializer writes them.
struct Url {
  std::string scheme;  // lower case, no ':'
  std::string username, password;
  // Serialized host: a domain, a dotted IPv4 address, "[v6]" in compressed form, an opaque host, or ""
  // (the empty host). Absent when the URL has no host at all.
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  // The path is either a list of segments or, for URLs such as "mailto:x", one opaque string.
  std::vector<std::string> path;
  bool has_opaque_path = false;
  std::string opaque_path;
  std::optional<std::string> query, fragment;

  std::string href() const;    // the URL serializer
  std::string origin() const;  // ASCII serialization of the origin ("null" for an opaque origin)

  // Getters of the URL API.
  std::string protocol() const;     // "https:"
  std::string host_getter() const;  // host and ":port" when there is a port
  std::string hostname() const;
  std::string port_string() const;
  std::string pathname() const;
  std::string search() const;  // "" or "?query"
  std::string hash() const;    // "" or "#fragment"

  bool is_special() const;
  bool includes_credentials() const { return !username.empty() || !password.empty(); }
  // A URL without a host, with an empty host, or of scheme "file" cannot carry a username,
  // a password or a port.
  bool cannot_have_username_password_port() const;

  bool operator==(const Url&) const = default;
};

// The parser's states. A state override starts the parser in that state on an existing URL,
// as the URL API setters and the URL Pattern canonicalizers do.
enum class State {
  SchemeStart,
  Scheme,
  NoScheme,
  SpecialRelativeOrAuthority,
  PathOrAuthority,
  Relative,
  RelativeSlash,
  SpecialAuthoritySlashes,
  SpecialAuthorityIgnoreSlashes,
  Authority,
  Host,
  Hostname,
  Port,
  File,
  FileSlash,
  FileHost,
  PathStart,
  Path,
  OpaquePath,
  Query,
  Fragment,
};

// The basic URL parser without a URL: nullopt is the standard's failure.
std::optional<Url> parse(std::string_view input, const Url* base = nullptr);
// Convenience: parse `input` against the base given as text (nullopt when either fails).
std::optional<Url> parse(std::string_view input, std::string_view base);

// The basic URL parser with a URL and a state override: mutates `url` and returns false on
// failure. `url` may be partly changed on failure, as in the standard. The states that resolve
// against a base URL (no scheme, special relative or authority, relative, relative slash) fail at
// once, leaving `url` as it was: an override has no base.
bool parse_with_override(std::string_view input, Url& url, State state_override);

// Default port of a special scheme ("http" -> 80, "wss" -> 443, "file" -> none).
std::optional<std::uint16_t> default_port(std::string_view scheme);
// "ftp", "file", "http", "https", "ws" and "wss".
bool is_special_scheme(std::string_view scheme);

// The URL path serializer ("/a/b", or the opaque path as it stands).
std::string serialize_path(const Url& url);

}  // namespace corvela::url

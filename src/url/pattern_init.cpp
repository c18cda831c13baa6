/*
 * Prepares the parts of a URL or URL pattern for use. The canonicalize functions for host, port,
 * path, query and fragment run a value through the URL parser, started at the matching state on a
 * copy of a dummy URL, and read the result back. process_init merges defaults, base URL and given
 * values, canonicalizing the given ones for a URL and passing them on as pattern text for a
 * pattern. Protocol has to be settled before port and pathname, which depend on it. Failures
 * travel as message text.
 */
#include "url/pattern_init.h"

#include "text/utf8.h"
#include "url/pattern_parser.h"
#include "url/percent_encode.h"
#include "url/url.h"

namespace corvela::url::pattern {
namespace {

std::unexpected<std::string> refused(const char* component, std::string_view value) {
  return std::unexpected("el valor \"" + std::string(value) + "\" no es válido como " + component);
}

// The special URL that canonicalization starts from, so that hosts go through domain-to-ASCII and
// paths and queries get the encodings of http(s).
Url dummy_url() {
  // Parsed once and handed out by value, so each caller may change its copy.
  static const Url dummy = *parse("https://dummy.invalid/");
  return dummy;
}

// Keeps characters such as "*" or ":" from being read as pattern syntax.
std::string escape_pattern_text(std::string_view text) {
  return text::to_utf8(escape_pattern_string(text::to_code_points(text)));
}

// A value taken from the base URL: already canonical; escaped when it becomes pattern text.
std::string from_base(std::string_view value, InitType type) {
  return type == InitType::Pattern ? escape_pattern_text(value) : std::string(value);
}

// A pattern may also write its leading slash as "\/" or "{/", so "{/a}" is absolute as a pattern
// but relative as a URL value.
bool is_absolute_pathname(std::string_view input, InitType type) {
  if (input.empty()) return false;
  if (input[0] == '/') return true;
  if (type == InitType::Url) return false;
  if (input.size() < 2) return false;
  return (input[0] == '\\' || input[0] == '{') && input[1] == '/';
}

}  // namespace

Canonical canonicalize_protocol(std::string_view value) {
  if (value.empty()) return std::string();
  const auto url = parse(std::string(value) + "://dummy.test");
  if (!url) return refused("protocolo", value);
  return url->scheme;
}

Canonical canonicalize_username(std::string_view value) { return percent_encode(value, EncodeSet::Userinfo); }

Canonical canonicalize_password(std::string_view value) { return percent_encode(value, EncodeSet::Userinfo); }

Canonical canonicalize_hostname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  if (!parse_with_override(value, url, State::Hostname)) return refused("nombre de host", value);
  return url.host.value_or(std::string());
}

// Checks characters only, since a value can be a piece such as "[2001:DB8", which is no address
// yet and comes out as "[2001:db8". A dot is refused.
Canonical canonicalize_ipv6_hostname(std::string_view value) {
  std::string result;
  result.reserve(value.size());
  for (const char c : value) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != '[' && c != ']' && c != ':') return refused("dirección IPv6", value);
    result.push_back(c >= 'A' && c <= 'F' ? static_cast<char>(c + ('a' - 'A')) : c);
  }
  return result;
}

Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol) {
  if (value.empty()) return std::string();
  // Without a protocol no port is anybody's default: "443" stays "443".
  Url url = dummy_url();
  // A scheme's default port is dropped by the parser: "443" under "https" gives an empty string.
  url.scheme = protocol ? std::string(*protocol) : std::string();
  if (!parse_with_override(value, url, State::Port)) return refused("puerto", value);
  return url.port_string();
}

Canonical canonicalize_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  // The parser would add a leading "/" to a piece of a path; "/-" stands in for it and is cut off.
  const bool leading_slash = value[0] == '/';
  // "foo" is parsed as "/-foo" and loses its first two characters again. The "-" matters for "..",
  // which right after a "/" would be a parent segment.
  std::string modified = leading_slash ? std::string() : std::string("/-");
  modified += value;
  Url url = dummy_url();
  // The dummy's path already holds an empty segment, which would end up before the new ones.
  url.path.clear();
  if (!parse_with_override(modified, url, State::PathStart)) return refused("ruta", value);
  std::string result = serialize_path(url);
  // Dot segments can remove the added text too: "a/.." parses to "/", which is too short to cut
  // and gives an empty string.
  if (!leading_slash) result = result.size() >= 2 ? result.substr(2) : std::string();
  return result;
}

Canonical canonicalize_opaque_pathname(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.path.clear();
  // The flag makes serialize_path return the opaque string, not a list of segments.
  url.has_opaque_path = true;
  url.opaque_path.clear();
  if (!parse_with_override(value, url, State::OpaquePath)) return refused("ruta opaca", value);
  return serialize_path(url);
}

Canonical canonicalize_search(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.query = std::string();
  if (!parse_with_override(value, url, State::Query)) return refused("consulta", value);
  return url.query.value_or(std::string());
}

Canonical canonicalize_hash(std::string_view value) {
  if (value.empty()) return std::string();
  Url url = dummy_url();
  url.fragment = std::string();
  if (!parse_with_override(value, url, State::Fragment)) return refused("fragmento", value);
  return url.fragment.value_or(std::string());
}

std::expected<UrlPatternInit, std::string> process_init(const UrlPatternInit& init, InitType type,
                                                        const UrlPatternInit& defaults) {
  // Precedence rises from the defaults over the base URL to init's own values, each step
  // overwriting the one before.
  UrlPatternInit result = defaults;
  result.base_url.reset();
  const bool pattern = type == InitType::Pattern;

  std::optional<Url> base;
  if (init.base_url) {
    base = parse(*init.base_url);
    if (!base) return std::unexpected("la URL base \"" + *init.base_url + "\" no es válida");
    const bool has_protocol = init.protocol.has_value();
    const bool has_hostname = init.hostname.has_value();
    const bool has_port = init.port.has_value();
    const bool has_pathname = init.pathname.has_value();
    const bool has_search = init.search.has_value();
    if (!has_protocol) result.protocol = from_base(base->scheme, type);
    // Credentials are inherited for a URL only; for a pattern those of the base are ignored and
    // the defaults stay.
    if (!pattern && !has_protocol && !has_hostname && !has_port && !init.username) {
      result.username = from_base(base->username, type);
    }
    if (!pattern && !has_protocol && !has_hostname && !has_port && !init.username && !init.password) {
      result.password = from_base(base->password, type);
    }
    if (!has_protocol && !has_hostname) result.hostname = from_base(base->host.value_or(std::string()), type);
    if (!has_protocol && !has_hostname && !has_port) result.port = base->port_string();
    if (!has_protocol && !has_hostname && !has_port && !has_pathname) {
      result.pathname = from_base(serialize_path(*base), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search) {
      result.search = from_base(base->query.value_or(std::string()), type);
    }
    if (!has_protocol && !has_hostname && !has_port && !has_pathname && !has_search && !init.hash) {
      result.hash = from_base(base->fragment.value_or(std::string()), type);
    }
  }

  if (init.protocol) {
    std::string_view value = *init.protocol;
    if (value.ends_with(':')) value.remove_suffix(1);
    if (pattern) {
      result.protocol = std::string(value);
    } else {
      auto canonical = canonicalize_protocol(value);
      if (!canonical) return std::unexpected(canonical.error());
      result.protocol = std::move(*canonical);
    }
  }
  // Returns the error text, or nullopt on success, so an engaged result at the call sites means
  // failure. Port needs a second argument and is handled apart.
  const auto take = [&](const std::optional<std::string>& value, std::optional<std::string>& out,
                        Canonical (*canonicalize)(std::string_view)) -> std::optional<std::string> {
    if (!value) return std::nullopt;
    if (pattern) {
      out = *value;
      return std::nullopt;
    }
    auto canonical = canonicalize(*value);
    if (!canonical) return canonical.error();
    out = std::move(*canonical);
    return std::nullopt;
  };
  if (auto e = take(init.username, result.username, canonicalize_username)) return std::unexpected(*e);
  if (auto e = take(init.password, result.password, canonicalize_password)) return std::unexpected(*e);
  if (auto e = take(init.hostname, result.hostname, canonicalize_hostname)) return std::unexpected(*e);

  // Read after both base and init have been applied, since the default port and the kind of path
  // depend on the final protocol.
  const std::string protocol = result.protocol.value_or(std::string());
  if (init.port) {
    if (pattern) {
      result.port = *init.port;
    } else {
      auto canonical = canonicalize_port(*init.port, protocol);
      if (!canonical) return std::unexpected(canonical.error());
      result.port = std::move(*canonical);
    }
  }
  if (init.pathname) {
    std::string pathname = *init.pathname;
    // A relative path replaces what follows the last "/" of the base path: "/a/b" and "c" give
    // "/a/c". An opaque base path has no segments to resolve against.
    if (base && !base->has_opaque_path && !is_absolute_pathname(pathname, type)) {
      // Escaped before joining, so in a pattern only init's own piece keeps its syntax.
      const std::string base_path = from_base(serialize_path(*base), type);
      const std::size_t slash = base_path.rfind('/');
      if (slash != std::string::npos) pathname = base_path.substr(0, slash + 1) + pathname;
    }
    if (pattern) {
      result.pathname = std::move(pathname);
    } else {
      // An empty protocol is treated like a special one; any other, such as "data", gets the
      // opaque form.
      auto canonical = protocol.empty() || is_special_scheme(protocol) ? canonicalize_pathname(pathname)
                                                                       : canonicalize_opaque_pathname(pathname);
      if (!canonical) return std::unexpected(canonical.error());
      result.pathname = std::move(*canonical);
    }
  }
  if (init.search) {
    std::string_view value = *init.search;
    if (value.starts_with('?')) value.remove_prefix(1);
    if (pattern) {
      result.search = std::string(value);
    } else {
      auto canonical = canonicalize_search(value);
      if (!canonical) return std::unexpected(canonical.error());
      result.search = std::move(*canonical);
    }
  }
  if (init.hash) {
    std::string_view value = *init.hash;
    // With one leading "#" removed, "#top" and "top" give the same hash.
    if (value.starts_with('#')) value.remove_prefix(1);
    if (pattern) {
      result.hash = std::string(value);
    } else {
      auto canonical = canonicalize_hash(value);
      if (!canonical) return std::unexpected(canonical.error());
      result.hash = std::move(*canonical);
    }
  }
  return result;
}

}  // namespace corvela::url::pattern

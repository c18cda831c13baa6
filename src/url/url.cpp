/*
 * Holds the special scheme table and turns URL records back into text. The serializer and the
 * getters join the stored strings without encoding or checking them, so their output is only as
 * well formed as the record. The path is written by one shared function, and the origin of a blob
 * URL goes back through the parser.
 */
#include "url/url.h"

#include <array>
#include <utility>

namespace corvela::url {
namespace {

struct SpecialScheme {
  std::string_view name;
  std::optional<std::uint16_t> port;
};

constexpr std::array<SpecialScheme, 6> kSpecialSchemes{{
    {"ftp", 21},
    {"file", std::nullopt},
    {"http", 80},
    {"https", 443},
    {"ws", 80},
    {"wss", 443},
}};

// The comparison is exact, so the scheme must already be in lower case and without its colon.
const SpecialScheme* find_special(std::string_view scheme) {
  for (const auto& entry : kSpecialSchemes) {
    if (entry.name == scheme) return &entry;
  }
  return nullptr;
}

}  // namespace

// "file" and an unknown scheme both give nullopt; is_special_scheme tells them apart.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  const SpecialScheme* entry = find_special(scheme);
  return entry != nullptr ? entry->port : std::nullopt;
}

bool is_special_scheme(std::string_view scheme) { return find_special(scheme) != nullptr; }

bool Url::is_special() const { return is_special_scheme(scheme); }

bool Url::cannot_have_username_password_port() const { return !host || host->empty() || scheme == "file"; }

// Each segment gets a leading slash: {"a", ""} gives "/a/", {""} gives "/", and an empty list
// gives an empty string.
std::string serialize_path(const Url& url) {
  if (url.has_opaque_path) return url.opaque_path;
  std::string out;
  for (const auto& segment : url.path) {
    out += '/';
    out += segment;
  }
  return out;
}

std::string Url::href() const {
  std::string out;
  out.reserve(scheme.size() + (host ? host->size() : 0) + username.size() + password.size() + 32);
  out += scheme;
  out += ':';
  // Tests presence, not content: an empty host still writes "//", as file URLs need.
  if (host) {
    out += "//";
    // A password alone is enough: an empty username with password "pw" writes ":pw@".
    if (includes_credentials()) {
      out += username;
      if (!password.empty()) {
        out += ':';
        out += password;
      }
      out += '@';
    }
    out += *host;
    // Any port that is set gets written, even the scheme's default, so a default port has to be
    // left out of the record itself.
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
  }
  // Without a host, a path starting with an empty segment would read back as a host: "/." keeps
  // it a path ("web+demo:/.//not-a-host/").
  if (!host && !has_opaque_path && path.size() > 1 && path[0].empty()) out += "/.";
  out += serialize_path(*this);
  // A query that is present but empty still writes its "?", whereas search() returns an empty
  // string for it; fragment and hash() differ in the same way.
  if (query) {
    out += '?';
    out += *query;
  }
  if (fragment) {
    out += '#';
    out += *fragment;
  }
  return out;
}

std::string Url::origin() const {
  if (scheme == "blob") {
    // A blob URL's origin is that of the URL in its path, when that is an http(s) URL.
    const auto inner = parse(serialize_path(*this));
    // The inner scheme is http or https, so the recursion ends after one level. A path that
    // doesn't parse gives "null".
    if (inner && (inner->scheme == "http" || inner->scheme == "https")) return inner->origin();
    return "null";
  }
  // The special schemes without "file", whose origin falls through to "null".
  if (scheme == "ftp" || scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss") {
    std::string out = scheme + "://" + host.value_or("");
    if (port) {
      out += ':';
      out += std::to_string(*port);
    }
    return out;
  }
  return "null";
}

std::string Url::protocol() const { return scheme + ":"; }

std::string Url::host_getter() const {
  if (!host) return {};
  if (!port) return *host;
  return *host + ":" + std::to_string(*port);
}

std::string Url::hostname() const { return host.value_or(""); }

std::string Url::port_string() const { return port ? std::to_string(*port) : std::string(); }

std::string Url::pathname() const { return serialize_path(*this); }

std::string Url::search() const { return query && !query->empty() ? "?" + *query : std::string(); }

std::string Url::hash() const { return fragment && !fragment->empty() ? "#" + *fragment : std::string(); }

}  // namespace corvela::url

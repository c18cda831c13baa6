// URL patterns after the WHATWG URL Pattern Standard (https://urlpattern.spec.whatwg.org/):
// a pattern such as "https://*.example.com/*" or {pathname: "/books/:id"} compiled once and then
// tested against URLs. Text is UTF-8 throughout.
//
// Regular-expression groups in a pattern ("/:id(\\d+)") are matched with std::wregex; see
// url/pattern_regexp.h for the features it lacks and url/pattern_wregex.h for the bounds on
// input length and matching effort that keep a hostile pattern or URL from hanging or crashing.
#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "url/url.h"
#include "url/url_pattern_init.h"

namespace corvela::url {

struct UrlPatternOptions {
  bool ignore_case = false;
};

// What exec() was given: a URL string (and its base, when one was given) or an init dictionary.
using UrlPatternInput = std::variant<std::string, UrlPatternInit>;

struct UrlPatternComponentResult {
  std::string input;
  // Group name and value, in the order of the groups; nullopt for a group that took no part.
  std::vector<std::pair<std::string, std::optional<std::string>>> groups;

  bool operator==(const UrlPatternComponentResult&) const = default;
};

struct UrlPatternResult {
  std::vector<UrlPatternInput> inputs;
  UrlPatternComponentResult protocol, username, password, hostname, port, pathname, search, hash;
};

namespace pattern {
struct Component;
}

class UrlPattern {
 public:
  // From a constructor string ("https://example.com/:path*"), relative ones against `base_url`.
  static std::expected<UrlPattern, std::string> create(std::string_view input,
                                                       std::optional<std::string_view> base_url = std::nullopt,
                                                       UrlPatternOptions options = {});
  // From an init dictionary; its base_url member stands for the base.
  static std::expected<UrlPattern, std::string> create(const UrlPatternInit& init, UrlPatternOptions options = {});

  // The component pattern strings, normalized ("*" for a component the pattern leaves open).
  const std::string& protocol() const;
  const std::string& username() const;
  const std::string& password() const;
  const std::string& hostname() const;
  const std::string& port() const;
  const std::string& pathname() const;
  const std::string& search() const;
  const std::string& hash() const;
  bool has_regexp_groups() const;

  // A URL that does not parse, or a component the matcher gives up on (see pattern_wregex.h),
  // is no match. An init dictionary takes its base from its own base_url member.
  bool test(std::string_view url, std::optional<std::string_view> base_url = std::nullopt) const;
  bool test(const UrlPatternInit& input) const;
  // A URL the caller already parsed: the same result as testing its serialization, without
  // parsing it again (the access gate tests one sender against several patterns).
  bool test(const Url& url) const;
  std::optional<UrlPatternResult> exec(std::string_view url,
                                       std::optional<std::string_view> base_url = std::nullopt) const;
  std::optional<UrlPatternResult> exec(const UrlPatternInit& input) const;

  struct Components;  // opaque: the compiled components

 private:
  explicit UrlPattern(std::shared_ptr<const Components> components) : components_(std::move(components)) {}
  std::shared_ptr<const Components> components_;  // immutable once built; copies share it
};

// The constructor string parser: "https://*.example.com/*" into its components, as text still to
// be compiled. Without a protocol in the text a base URL is required, and it is kept as base_url.
std::expected<UrlPatternInit, std::string> parse_constructor_string(
    std::string_view input, std::optional<std::string_view> base_url = std::nullopt);

}  // namespace corvela::url

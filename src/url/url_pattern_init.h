// The URLPatternInit dictionary of the WHATWG URL Pattern Standard
// (https://urlpattern.spec.whatwg.org/#dictdef-urlpatterninit).
#pragma once

#include <optional>
#include <string>

namespace corvela::url {

// The URLPatternInit dictionary: each member absent (nullopt) or a pattern (to construct) or a
// URL component (to match).
struct UrlPatternInit {
  // Default initializers let callers name only the members they set ({.pathname = "/*"}).
  std::optional<std::string> protocol = std::nullopt;
  std::optional<std::string> username = std::nullopt;
  std::optional<std::string> password = std::nullopt;
  std::optional<std::string> hostname = std::nullopt;
  std::optional<std::string> port = std::nullopt;
  std::optional<std::string> pathname = std::nullopt;
  std::optional<std::string> search = std::nullopt;
  std::optional<std::string> hash = std::nullopt;
  std::optional<std::string> base_url = std::nullopt;

  bool operator==(const UrlPatternInit&) const = default;
};

}  // namespace corvela::url

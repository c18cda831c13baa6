// Component canonicalization and the processing of a URLPatternInit dictionary, after the WHATWG
// URL Pattern Standard (https://urlpattern.spec.whatwg.org/#canon and #process-a-urlpatterninit).
// The canonicalizers run the URL parser of url/url.h with a state override on a dummy URL.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "url/url_pattern_init.h"

namespace corvela::url::pattern {

using Canonical = std::expected<std::string, std::string>;

Canonical canonicalize_protocol(std::string_view value);
Canonical canonicalize_username(std::string_view value);
Canonical canonicalize_password(std::string_view value);
Canonical canonicalize_hostname(std::string_view value);
Canonical canonicalize_ipv6_hostname(std::string_view value);
Canonical canonicalize_port(std::string_view value, std::optional<std::string_view> protocol = std::nullopt);
Canonical canonicalize_pathname(std::string_view value);
Canonical canonicalize_opaque_pathname(std::string_view value);
Canonical canonicalize_search(std::string_view value);
Canonical canonicalize_hash(std::string_view value);

// Pattern: the members are pattern text (escaped where they come from the base URL). Url: the
// members are URL components and are canonicalized.
enum class InitType { Pattern, Url };

// `defaults` seeds the result (all absent for a pattern, all "" for a URL to match).
std::expected<UrlPatternInit, std::string> process_init(const UrlPatternInit& init, InitType type,
                                                        const UrlPatternInit& defaults);

}  // namespace corvela::url::pattern

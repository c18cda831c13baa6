// The host parser of the WHATWG URL Standard (https://url.spec.whatwg.org/#host-parsing):
// domains through UTS #46 (ICU), IPv4 and IPv6 addresses, and opaque hosts of non-special URLs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "url/ipv4.h"
#include "url/ipv6.h"

namespace corvela::url {

// Parses a host and returns its serialization: a lower-case ASCII domain, a dotted IPv4
// address, "[v6]" in compressed form, or the percent-encoded opaque host (is_opaque: the URL's
// scheme is not special). nullopt is failure.
std::optional<std::string> parse_host(std::string_view input, bool is_opaque);

// Domain to ASCII (not strict): an all-ASCII domain lowercased, any other through UTS #46 ToASCII
// with the options the URL Standard fixes (and the current IDNA mapping table where ICU's is
// older), then the empty-result and forbidden domain code point checks. `domain` is valid UTF-8,
// already percent-decoded.
std::optional<std::string> domain_to_ascii(std::string_view domain);

// The opaque-host parser: refuses forbidden host code points, percent-encodes the rest.
std::optional<std::string> parse_opaque_host(std::string_view input);

bool is_forbidden_host_code_point(unsigned char c);
bool is_forbidden_domain_code_point(unsigned char c);

}  // namespace corvela::url

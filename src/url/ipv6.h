// IPv6 addresses as the WHATWG URL Standard reads and writes them in hosts (without brackets).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvela::url {

using Ipv6Address = std::array<std::uint16_t, 8>;

// The IPv6 parser of the URL Standard ("::1", "1:2::3", "::ffff:127.0.0.1"). nullopt is failure.
std::optional<Ipv6Address> parse_ipv6(std::string_view input);

// The compressed serialization: lower-case hexadecimal, the first longest run of two or more
// zero pieces written as "::". No brackets.
std::string serialize_ipv6(const Ipv6Address& address);

}  // namespace corvela::url

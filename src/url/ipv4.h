// IPv4 addresses as the WHATWG URL Standard reads them in hosts ("127.1", "0x7f.1", "0177.0.0.1"),
// and a strict dotted-decimal reader for code that must not accept those shortened forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvela::url {

// The IPv4 parser of the URL Standard: one to four parts, each decimal, "0x" hexadecimal or
// "0" octal, the last part filling the remaining bytes. nullopt is failure.
std::optional<std::uint32_t> parse_ipv4(std::string_view input);

// The ends-in-a-number checker: whether a domain must be read as an IPv4 address.
bool ends_in_a_number(std::string_view input);

// "192.168.1.50"
std::string serialize_ipv4(std::uint32_t address);

// Exactly four decimal parts from 0 to 255, without signs, spaces or leading zeros.
std::optional<std::array<std::uint8_t, 4>> parse_ipv4_strict(std::string_view input);

}  // namespace corvela::url

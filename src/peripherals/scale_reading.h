#pragma once
// The request of read_scale_weight and the reading it answers with.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "json/decode.h"

namespace corvela::peripherals {

// Members in declaration order, which is also the element order of the array form.
struct ReadScaleRequest {
  std::string port;
  std::optional<std::uint32_t> baudRate;
  std::optional<std::string> protocol;
};

struct ScaleReading {
  bool ok = false;
  double weightKg = 0.0;
  std::string unit = "kg";
  bool stable = false;
  std::string raw;
  std::optional<std::string> error;

  friend bool operator==(const ScaleReading&, const ScaleReading&) = default;
};

// What a read of the payload keeps of the value under the argument key `req`: the request's member names.
json::Wanted read_scale_request_members();

// Decodes the value found under `req`, read with the request's member names; a fault is the first one met.
std::expected<ReadScaleRequest, std::string> decode_read_scale_request(const json::Node& value);

// {"ok":true,"weightKg":1.25,"unit":"kg","stable":true,"raw":"ST,GS,+  1.250kg","error":null}
// The weight reads back as the same double: fixed notation below 10^16 ("1.25", "0.0", "100000.0"), the
// exponent form from there on ("1e16"); null if not finite.
std::string encode_scale_reading(const ScaleReading& reading);

}  // namespace corvela::peripherals

#include "peripherals/scale_reading.h"

#include <array>
#include <charconv>
#include <cmath>

namespace corvela::peripherals {

namespace {

json::Fault port(const json::Node& v, ReadScaleRequest& r) { return json::decode_string(v, r.port); }
json::Fault baud_rate(const json::Node& v, ReadScaleRequest& r) { return json::decode_optional_uint(v, r.baudRate); }
json::Fault protocol(const json::Node& v, ReadScaleRequest& r) { return json::decode_optional_string(v, r.protocol); }

constexpr std::array<json::Member<ReadScaleRequest>, 3> kMembers{{
    {"port", port, true},
    {"baudRate", baud_rate},
    {"protocol", protocol},
}};
constexpr auto kNames = json::member_names(kMembers);

// A double as a JSON number that reads back as the same value, in one form for every weight: below 10^16
// the shortest fixed notation, with ".0" for a whole number ("0.0", "-0.0", "12.5", "100000.0"); from 10^16
// on the shortest exponent form ("1e16", "1.5e21"); null for infinities and NaN.
std::string encode_json_double(double value) {
  if (!std::isfinite(value)) return "null";
  // Fixed notation of the smallest doubles takes some 330 characters.
  std::array<char, 400> buffer{};
  if (std::fabs(value) < 1e16) {
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc{}) return "null";  // cannot happen: the buffer holds any double below 10^16
    std::string text(buffer.data(), end);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  const auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
  if (ec != std::errc{}) return "null";
  const std::string text(buffer.data(), end);
  // "1e+21" -> "1e21": the exponent without its plus sign and leading zeros (it is at least 16).
  const std::size_t e = text.find('e');
  std::string exponent = text.substr(e + 2);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return text.substr(0, e + 1) + exponent;
}

}  // namespace

json::Wanted read_scale_request_members() { return kNames; }

std::expected<ReadScaleRequest, std::string> decode_read_scale_request(const json::Node& value) {
  ReadScaleRequest request;
  if (json::Fault fault = json::decode_record<ReadScaleRequest>(value, "struct ReadScaleRequest", kMembers, request)) {
    return std::unexpected(std::move(*fault));
  }
  return request;
}

std::string encode_scale_reading(const ScaleReading& reading) {
  std::string out = "{\"ok\":";
  out += reading.ok ? "true" : "false";
  out += ",\"weightKg\":" + encode_json_double(reading.weightKg);
  out += ",\"unit\":" + json::quote(reading.unit);
  out += ",\"stable\":";
  out += reading.stable ? "true" : "false";
  out += ",\"raw\":" + json::quote(reading.raw);
  out += ",\"error\":" + (reading.error ? json::quote(*reading.error) : std::string("null"));
  out += '}';
  return out;
}

}  // namespace corvela::peripherals

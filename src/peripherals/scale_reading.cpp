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

// A double as the shortest JSON number that reads back as the same value, always with a fraction or an
// exponent ("0.0", "-0.0", "12.5", "1e21"); null for infinities and NaN.
std::string encode_json_double(double value) {
  if (!std::isfinite(value)) return "null";
  std::array<char, 32> buffer{};
  const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  if (ec != std::errc{}) return "null";  // cannot happen: 32 bytes hold any double
  std::string text(buffer.data(), end);
  const std::size_t e = text.find('e');
  if (e == std::string::npos) {
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
  }
  // "1e+21" -> "1e21", "1.5e-07" -> "1.5e-7": the shortest exponent.
  std::string exponent = text.substr(e + 1);
  std::string sign;
  if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
    if (exponent[0] == '-') sign = "-";
    exponent.erase(0, 1);
  }
  while (exponent.size() > 1 && exponent[0] == '0') exponent.erase(0, 1);
  return text.substr(0, e + 1) + sign + exponent;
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

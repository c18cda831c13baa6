#include "peripherals/scale_frame.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "text/unicode_text.h"
#include "text/utf8.h"

namespace corvela::peripherals {

namespace {

constexpr double kGramsPerKilogram = 1000.0;
constexpr double kKilogramsPerPound = 0.45359237;

ScaleReading error_reading(std::string raw, std::string_view message) {
  ScaleReading reading;
  reading.raw = std::move(raw);
  reading.error = std::string(message);
  return reading;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_sign(char c) { return c == '+' || c == '-'; }
bool is_separator(char c) { return c == ',' || c == '.'; }

// Where the first number of the frame lies, or the error that ends the search.
struct NumberSpan {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string_view error;  // empty when a number with a digit was found
};

NumberSpan find_number(std::string_view s) {
  std::size_t i = 0;
  // Outside a number: everything but a digit or a sign is skipped, separators and spaces included.
  while (i < s.size() && !is_digit(s[i]) && !is_sign(s[i])) ++i;
  if (i == s.size()) return {0, 0, kScaleNoNumber};
  const std::size_t begin = i;
  bool digit = is_digit(s[i]);
  ++i;
  while (i < s.size()) {
    const char c = s[i];
    if (is_digit(c)) {
      digit = true;
      ++i;
    } else if (is_separator(c)) {
      ++i;
    } else if (c == ' ' && !digit) {
      // Blanks between a sign and its digits ("+  1.250"): only a digit or a separator may follow them.
      std::size_t j = i;
      while (j < s.size() && s[j] == ' ') ++j;
      if (j == s.size() || !(is_digit(s[j]) || is_separator(s[j]))) return {begin, j, kScaleNoDigits};
      digit = digit || is_digit(s[j]);
      i = j + 1;
    } else {
      break;  // a sign, a space after a digit, or any other byte ends the number
    }
  }
  if (!digit) return {begin, i, kScaleNoDigits};
  return {begin, i, {}};
}

// A decimal number: an optional sign, digits with at most one point. Too large a value is not a number
// (it would read as infinity); too small a one is zero with its sign.
std::optional<double> parse_decimal(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0.0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed);
  if (end != digits.data() + digits.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    const std::string_view whole = digits.substr(0, digits.find('.'));
    if (whole.find_first_of("123456789") != std::string_view::npos) return std::nullopt;
    return digits.front() == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc{}) return std::nullopt;
  return value;
}

}  // namespace

std::string normalize_scale_number(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const text::Utf8Sequence sequence = text::decode_utf8(text, i);
    if (sequence.code_point == U',') {
      out += '.';
    } else if (!sequence.valid || !text::is_white_space(sequence.code_point)) {
      out.append(text.substr(i, sequence.length));
    }
    i += sequence.length;
  }
  return out;
}

ScaleReading parse_scale_frame(std::string_view text) {
  std::string without_nul;
  without_nul.reserve(text.size());
  for (char c : text) {
    if (c != '\0') without_nul += c;
  }
  std::string raw(text::trim_white_space(without_nul));
  if (raw.empty()) return error_reading({}, kScaleNoReply);

  const std::string upper = text::to_upper(raw);
  const std::string_view u = upper;
  const bool stable =
      !(u.starts_with("US") || u.find("UNSTABLE") != std::string_view::npos || u.find("MOV") != std::string_view::npos);

  const NumberSpan number = find_number(u);
  if (!number.error.empty()) return error_reading(std::move(raw), number.error);

  const std::optional<double> parsed =
      parse_decimal(normalize_scale_number(u.substr(number.begin, number.end - number.begin)));
  // A negative zero passes: it is not below zero.
  if (!parsed || *parsed < 0.0) return error_reading(std::move(raw), kScaleBadNumber);

  double value = *parsed;
  std::string_view unit = "kg";
  const std::string_view unit_text = text::trim_white_space(u.substr(number.end));
  if (unit_text.starts_with("KG")) {
    // kilograms as they are
  } else if (unit_text.starts_with("G")) {
    unit = "g";
    value /= kGramsPerKilogram;
  } else if (unit_text.starts_with("LB")) {
    unit = "lb";
    value *= kKilogramsPerPound;
  }
  const double weight = std::round(value * 1000.0) / 1000.0;
  // A weight too large for a double would reach the page as null in a reading marked good.
  if (!std::isfinite(weight)) return error_reading(std::move(raw), kScaleBadNumber);

  ScaleReading reading;
  reading.ok = true;
  reading.weightKg = weight;
  reading.unit = unit;
  reading.stable = stable;
  reading.raw = std::move(raw);
  return reading;
}

}  // namespace corvela::peripherals

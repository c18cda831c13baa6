#include "json/decode.h"

namespace corvela::json {

namespace {

std::string dump_scalar(const Value& value) { return value.dump(-1, ' ', false, Value::error_handler_t::replace); }

}  // namespace

std::string describe(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
      return "null";
    case Value::value_t::boolean:
      return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
    case Value::value_t::number_integer:
    case Value::value_t::number_unsigned:
      return "integer `" + dump_scalar(value) + "`";
    case Value::value_t::number_float:
      return "floating point `" + dump_scalar(value) + "`";
    case Value::value_t::string:
      return "string " + dump_scalar(value);
    case Value::value_t::array:
      return "sequence";
    case Value::value_t::object:
      return "map";
    case Value::value_t::binary:
    case Value::value_t::discarded:
      break;
  }
  return "unknown value";
}

std::string invalid_type(const Value& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Value& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

Fault decode_string(const Value& value, std::string& out) {
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get_ref<const std::string&>();
  return std::nullopt;
}

Fault decode_optional_string(const Value& value, std::optional<std::string>& out) {
  if (value.is_null()) {
    out.reset();
    return std::nullopt;
  }
  if (!value.is_string()) return invalid_type(value, "a string");
  out = value.get_ref<const std::string&>();
  return std::nullopt;
}

Fault decode_bool(const Value& value, bool& out) {
  if (!value.is_boolean()) return invalid_type(value, "a boolean");
  out = value.get<bool>();
  return std::nullopt;
}

Fault decode_optional_bool(const Value& value, std::optional<bool>& out) {
  if (value.is_null()) {
    out.reset();
    return std::nullopt;
  }
  bool b = false;
  if (Fault fault = decode_bool(value, b)) return fault;
  out = b;
  return std::nullopt;
}

Fault decode_unsigned(const Value& value, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
  if (value.is_number_unsigned()) {
    const std::uint64_t n = value.get<std::uint64_t>();
    if (n > max) return invalid_value(value, expected);
    out = n;
    return std::nullopt;
  }
  if (value.is_number_integer()) {
    // A signed integer: negative when parsed from text, but a value built in code may hold a positive one.
    const std::int64_t n = value.get<std::int64_t>();
    if (n < 0 || static_cast<std::uint64_t>(n) > max) return invalid_value(value, expected);
    out = static_cast<std::uint64_t>(n);
    return std::nullopt;
  }
  return invalid_type(value, expected);
}

namespace {

// The deepest nesting of arrays and objects in the text, counted outside string literals. A malformed text
// may be miscounted; the parser refuses it anyway.
int nesting_depth(std::string_view text, int stop_at) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > deepest && (deepest = depth) > stop_at) return deepest;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

}  // namespace

std::optional<Value> parse_document(std::string_view text, std::string* error, int max_depth) {
  // Checked before parsing so that a hostile text never builds a deep value (whose destruction recurses).
  if (nesting_depth(text, max_depth) > max_depth) {
    if (error) *error = "JSON nested deeper than " + std::to_string(max_depth) + " levels";
    return std::nullopt;
  }
  Value value = Value::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) {
    if (error) *error = "the payload is not valid JSON";
    return std::nullopt;
  }
  return value;
}

std::string quote(std::string_view text) {
  return Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace corvela::json

#include "json/decode.h"

namespace corvela::json {

namespace {

std::string integer_text(const Node& value) {
  if (value.beyond_64_bits) return value.text;
  std::string text = value.negative ? "-" : "";
  return text.append(std::to_string(value.magnitude));
}

}  // namespace

std::string describe(const Node& value) {
  switch (value.kind) {
    case Node::Kind::Null:
      return "null";
    case Node::Kind::Boolean:
      return std::string("boolean `") + (value.boolean ? "true" : "false") + "`";
    case Node::Kind::Integer:
      return "integer `" + integer_text(value) + "`";
    case Node::Kind::Float:
      // As the JSON writer prints a double: the shortest form that reads back ("2.0", "1e+21").
      return "floating point `" + Value(value.number).dump() + "`";
    case Node::Kind::String:
      return "string " + quote(value.text);
    case Node::Kind::Array:
      return "sequence";
    case Node::Kind::Object:
      return "map";
  }
  return "unknown value";
}

std::string invalid_type(const Node& value, std::string_view expected) {
  return "invalid type: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_value(const Node& value, std::string_view expected) {
  return "invalid value: " + describe(value) + ", expected " + std::string(expected);
}

std::string invalid_length(std::size_t length, std::string_view expected) {
  return "invalid length " + std::to_string(length) + ", expected " + std::string(expected);
}

std::string missing_field(std::string_view name) { return "missing field `" + std::string(name) + "`"; }

Fault decode_string(const Node& value, std::string& out) {
  if (value.kind != Node::Kind::String) return invalid_type(value, "a string");
  out = value.text;
  return std::nullopt;
}

Fault decode_optional_string(const Node& value, std::optional<std::string>& out) {
  if (value.kind == Node::Kind::Null) {
    out.reset();
    return std::nullopt;
  }
  if (value.kind != Node::Kind::String) return invalid_type(value, "a string");
  out = value.text;
  return std::nullopt;
}

Fault decode_bool(const Node& value, bool& out) {
  if (value.kind != Node::Kind::Boolean) return invalid_type(value, "a boolean");
  out = value.boolean;
  return std::nullopt;
}

Fault decode_optional_bool(const Node& value, std::optional<bool>& out) {
  if (value.kind == Node::Kind::Null) {
    out.reset();
    return std::nullopt;
  }
  bool b = false;
  if (Fault fault = decode_bool(value, b)) return fault;
  out = b;
  return std::nullopt;
}

Fault decode_unsigned(const Node& value, std::uint64_t max, std::string_view expected, std::uint64_t& out) {
  if (value.kind != Node::Kind::Integer) return invalid_type(value, expected);
  if (value.beyond_64_bits || value.negative || value.magnitude > max) return invalid_value(value, expected);
  out = value.magnitude;
  return std::nullopt;
}

std::string quote(std::string_view text) {
  return Value(std::string(text)).dump(-1, ' ', false, Value::error_handler_t::replace);
}

}  // namespace corvela::json

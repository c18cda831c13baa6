#pragma once
// The decoding vocabulary shared by argument extraction and every request decoder: how a JSON value is
// named in a fault, the four kinds of fault and their texts, the member decoders, and the record decoder
// that takes a record from an object (members in ascending byte order of their names) or from an array
// (members in declaration order).

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace corvela::json {

using Value = nlohmann::json;
// A decoding fault: its text, or nothing when the step succeeded.
using Fault = std::optional<std::string>;

// "string \"abc\"", "integer `5`", "floating point `2.5`", "boolean `true`", "null", "sequence", "map".
std::string describe(const Value& value);

std::string invalid_type(const Value& value, std::string_view expected);
std::string invalid_value(const Value& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);

// Member decoders. "Optional" members take null as absent.
Fault decode_string(const Value& value, std::string& out);
Fault decode_optional_string(const Value& value, std::optional<std::string>& out);
Fault decode_bool(const Value& value, bool& out);
Fault decode_optional_bool(const Value& value, std::optional<bool>& out);

// An unsigned integer written without fraction or exponent and within [0, max]; expected names the type
// ("u8", "u16", "u32").
Fault decode_unsigned(const Value& value, std::uint64_t max, std::string_view expected, std::uint64_t& out);

template <class UInt>
Fault decode_optional_uint(const Value& value, std::optional<UInt>& out) {
  static_assert(std::numeric_limits<UInt>::is_integer && !std::numeric_limits<UInt>::is_signed);
  if (value.is_null()) {
    out.reset();
    return std::nullopt;
  }
  constexpr std::string_view names[] = {"u8", "u16", "u32", "u64"};
  constexpr std::size_t index = sizeof(UInt) == 1 ? 0 : sizeof(UInt) == 2 ? 1 : sizeof(UInt) == 4 ? 2 : 3;
  std::uint64_t n = 0;
  if (Fault fault = decode_unsigned(value, std::numeric_limits<UInt>::max(), names[index], n)) return fault;
  out = static_cast<UInt>(n);
  return std::nullopt;
}

// One member of a record: its name, how its value is decoded into the record, and whether it must be
// present (a required member that is never seen is reported as missing after the last member).
template <class Record>
struct Member {
  std::string_view name;
  Fault (*decode)(const Value& value, Record& record);
  bool required = false;
};

// Decodes a record from an object or an array. `expecting` is the record's name in faults, for example
// "struct PrintEscPosRequest". Members are given in declaration order. Only the first fault is reported.
template <class Record>
Fault decode_record(const Value& value, std::string_view expecting, std::span<const Member<Record>> members,
                    Record& record) {
  if (value.is_object()) {
    // The value keeps one member per name, sorted by name in ascending byte order.
    std::uint64_t seen = 0;
    for (auto it = value.begin(); it != value.end(); ++it) {
      const std::string& key = it.key();
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == key) {
          if (Fault fault = members[i].decode(it.value(), record)) return fault;
          seen |= std::uint64_t{1} << i;
          break;
        }
      }
    }
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (members[i].required && !(seen & (std::uint64_t{1} << i))) return missing_field(members[i].name);
    }
    return std::nullopt;
  }
  if (value.is_array()) {
    const std::string with_count = std::string(expecting) + " with " + std::to_string(members.size()) + " elements";
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (value.size() <= i) return invalid_length(i, with_count);
      if (Fault fault = members[i].decode(value[i], record)) return fault;
    }
    if (value.size() > members.size()) {
      return invalid_length(value.size(), "fewer elements in array");
    }
    return std::nullopt;
  }
  return invalid_type(value, expecting);
}

// Reads a JSON document. Nesting deeper than max_depth, and text that is not JSON, are refused with a
// description; the time taken is linear in the text's length.
std::optional<Value> parse_document(std::string_view text, std::string* error, int max_depth = 128);

// A text as a JSON string literal, with standard escaping (invalid UTF-8 replaced by U+FFFD).
std::string quote(std::string_view text);

}  // namespace corvela::json

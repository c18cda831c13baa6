#pragma once
// The decoding vocabulary shared by argument extraction and every request decoder: how a JSON value read
// from text (json/read.h) is named in a fault, the four kinds of fault and their texts, the member decoders,
// and the record decoder that takes a record from an object (members in ascending byte order of their
// names) or from an array (members in declaration order).

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "json/read.h"

namespace corvela::json {

using Value = nlohmann::json;
// A decoding fault: its text, or nothing when the step succeeded.
using Fault = std::optional<std::string>;

// "string \"abc\"", "integer `5`", "floating point `2.5`", "boolean `true`", "null", "sequence", "map".
std::string describe(const Node& value);

std::string invalid_type(const Node& value, std::string_view expected);
std::string invalid_value(const Node& value, std::string_view expected);
std::string invalid_length(std::size_t length, std::string_view expected);
std::string missing_field(std::string_view name);

// Member decoders. "Optional" members take null as absent.
Fault decode_string(const Node& value, std::string& out);
Fault decode_optional_string(const Node& value, std::optional<std::string>& out);
Fault decode_bool(const Node& value, bool& out);
Fault decode_optional_bool(const Node& value, std::optional<bool>& out);

// An unsigned integer written without fraction or exponent and within [0, max]; expected names the type
// ("u8", "u16", "u32"). A negative integer, or one beyond 64 bits, is out of range like any other.
Fault decode_unsigned(const Node& value, std::uint64_t max, std::string_view expected, std::uint64_t& out);

template <class UInt>
Fault decode_optional_uint(const Node& value, std::optional<UInt>& out) {
  static_assert(std::numeric_limits<UInt>::is_integer && !std::numeric_limits<UInt>::is_signed);
  if (value.kind == Node::Kind::Null) {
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
  Fault (*decode)(const Node& value, Record& record);
  bool required = false;
};

// The names of a record's members in declaration order: what a read of the text keeps for the record
// (json::read_document and json::read_member take them as the wanted names).
template <class Record, std::size_t N>
constexpr std::array<std::string_view, N> member_names(const std::array<Member<Record>, N>& members) {
  std::array<std::string_view, N> names{};
  for (std::size_t i = 0; i < N; ++i) names[i] = members[i].name;
  return names;
}

// Decodes a record from an object or an array read with the record's member names. `expecting` is the
// record's name in faults, for example "struct PrintEscPosRequest". Members are given in declaration
// order. Only the first fault is reported.
template <class Record>
Fault decode_record(const Node& value, std::string_view expecting, std::span<const Member<Record>> members,
                    Record& record) {
  if (value.kind == Node::Kind::Object) {
    // The read kept one member per name, sorted by name in ascending byte order.
    std::uint64_t seen = 0;
    for (const auto& [key, member] : value.members) {
      for (std::size_t i = 0; i < members.size(); ++i) {
        if (members[i].name == key) {
          if (Fault fault = members[i].decode(member, record)) return fault;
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
  if (value.kind == Node::Kind::Array) {
    const std::string with_count = std::string(expecting) + " with " + std::to_string(members.size()) + " elements";
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (value.length <= i) return invalid_length(i, with_count);
      if (Fault fault = members[i].decode(value.elements[i], record)) return fault;
    }
    if (value.length > members.size()) return invalid_length(value.length, "fewer elements in array");
    return std::nullopt;
  }
  return invalid_type(value, expecting);
}

// A text as a JSON string literal, with standard escaping (invalid UTF-8 replaced by U+FFFD).
std::string quote(std::string_view text);

}  // namespace corvela::json

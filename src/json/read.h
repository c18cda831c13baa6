#pragma once
// Reading JSON text at a cost bounded by the text and by what is kept of it. A check keeps nothing; a read
// keeps only the values a decoder looks at, so no payload, however it is nested or however many values it
// holds, makes the host build a tree of it. Both accept exactly the documents that nlohmann::json's parser
// accepts (RFC 8259 in UTF-8, an optional byte order mark first) and take time linear in the text.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace corvela::json {

// One JSON value as a read keeps it. A scalar is kept whole. An array keeps its first elements, as many as
// the read wants, and counts all of them; an object keeps the members whose names the read wants (the last
// of equal names), in ascending byte order of their names. What a container keeps is itself kept one level
// deep: a container inside it is only its kind, which is all that a fault names of it.
struct NodeMember;

struct Node {
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Float, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  // Integer: written without fraction or exponent. Within 64 bits: `negative` and `magnitude` (at most 2^63
  // when negative); beyond: `beyond_64_bits`, with the digits as written in `text`.
  bool negative = false;
  bool beyond_64_bits = false;
  std::uint64_t magnitude = 0;
  double number = 0.0;  // Float
  std::string text;     // String: its value (valid UTF-8)
  std::vector<Node> elements;
  std::vector<NodeMember> members;
  std::size_t length = 0;  // Array: how many elements the text held
};

struct NodeMember {
  std::string name;
  Node value;
};

// The member names a read keeps of an object, and so the number of leading elements it keeps of an array
// (a record's array form has one element per member).
using Wanted = std::span<const std::string_view>;

inline constexpr int kDefaultMaxDepth = 128;

// Nothing when the text is one JSON document nested at most max_depth deep; else why not: "JSON nested
// deeper than {max_depth} levels" or "the payload is not valid JSON".
std::optional<std::string> check_document(std::string_view text, int max_depth = kDefaultMaxDepth);

// The whole document, keeping what `wanted` names of it.
std::expected<Node, std::string> read_document(std::string_view text, Wanted wanted = {},
                                               int max_depth = kDefaultMaxDepth);

// The member `key` of the document's top-level object (the last of equal names), keeping what `wanted`
// names of it; nothing when the document is not an object or has no such member.
std::expected<std::optional<Node>, std::string> read_member(std::string_view text, std::string_view key,
                                                            Wanted wanted = {}, int max_depth = kDefaultMaxDepth);

}  // namespace corvela::json

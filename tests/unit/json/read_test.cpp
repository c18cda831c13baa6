#include "json/read.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace corvela::json {
namespace {

TEST(CheckDocument, RefusesWhatIsNotJson) {
  for (const char* text : {"1e400",       "[-1E+309]", "",   "{",     "{\"a\":}",  "[1,]", "nul",     "{\"a\":1}x",
                           "\"\xFF\"",    "\xEF\xBB",  "01", "[1 2]", "{\"a\" 1}", "{,}",  "\"\\x\"", "\"\\ud800\"",
                           "\"\\udc00\"", "-",         "1.", ".5",    "1e",        "+1"}) {
    const auto refused = check_document(text);
    ASSERT_TRUE(refused.has_value()) << text;
    EXPECT_EQ(*refused, "the payload is not valid JSON") << text;
    EXPECT_FALSE(read_document(text).has_value()) << text;
  }
}

TEST(CheckDocument, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(check_document(deep), "JSON nested deeper than 128 levels");
  EXPECT_EQ(read_member(deep, "req").error(), "JSON nested deeper than 128 levels");
  // Too deep wins over a later fault, as the whole text is measured first.
  EXPECT_EQ(check_document("[1,]" + std::string(129, '{')), "JSON nested deeper than 128 levels");

  EXPECT_EQ(check_document(std::string(128, '[') + std::string(128, ']')), std::nullopt);
  EXPECT_EQ(check_document("{\"a\":" + std::string(127, '[') + std::string(127, ']') + "}"), std::nullopt);
  EXPECT_EQ(check_document(std::string(129, '[') + std::string(129, ']')), "JSON nested deeper than 128 levels");
}

// Texts built from pieces that JSON parsers tend to get wrong, each checked against nlohmann::json's own
// parser: both accept exactly the same texts.
TEST(CheckDocument, AcceptsExactlyWhatTheJsonLibraryAccepts) {
  const std::vector<std::string> pieces = {
      "{",
      "}",
      "[",
      "]",
      ":",
      ",",
      " ",
      "\t",
      "\n",
      "\r",
      "\f",
      "\"a\"",
      "\"\"",
      "\"\\u00e9\"",
      "\"\\uD83D\\uDE00\"",
      "\"\\ud800\"",
      "\"\\udc00x\"",
      "\"\\ud800\\u0041\"",
      "\"\\/\\b\\f\\n\\r\\t\\\"\\\\\"",
      "\"\\a\"",
      "\"\\u12\"",
      "\"\xC3\xA9\"",
      "\"\xC3\"",
      "\"\xE0\x80\x80\"",
      "\"\xED\xA0\x80\"",
      "\"\xF4\x90\x80\x80\"",
      "\"\xF0\x9F\x98\x80\"",
      "\"\x7F\"",
      "\"\x01\"",
      "0",
      "-0",
      "01",
      "1.5",
      "1.",
      ".5",
      "1e5",
      "1E+5",
      "1e-5",
      "1e",
      "-",
      "-a",
      "18446744073709551616",
      "-9223372036854775809",
      "1e400",
      "true",
      "false",
      "null",
      "nul",
      "tru",
      "\xEF\xBB\xBF",
      "\xEF",
      "x",
      std::string(1, '\0'),
  };
  std::mt19937 random(1234);
  int compared = 0;
  for (int round = 0; round < 60000; ++round) {
    std::string text;
    const int count = 1 + static_cast<int>(random() % 8);
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    const bool ours = !check_document(text).has_value();
    const bool library = nlohmann::json::accept(text);
    ASSERT_EQ(ours, library) << "text: "
                             << nlohmann::json(text).dump(-1, ' ', true, nlohmann::json::error_handler_t::replace);
    ++compared;
  }
  EXPECT_EQ(compared, 60000);
}

// What a read keeps agrees with the library's value for every scalar.
TEST(ReadDocument, ScalarsAreTheLibrarysValues) {
  for (const char* text : {"\"a\\u00e9\\uD83D\\uDE00\\n\\\"\\/\"", "\"\xE2\x82\xAC\"", "0", "-0", "42", "-42",
                           "18446744073709551615", "-9223372036854775808", "1.5", "-2.5e-3", "1E+21", "9600.0",
                           "4.9e-324", "2.2250738585072011e-308", "1e-400", "-1e-400", "true", "false", "null"}) {
    const nlohmann::json expected = nlohmann::json::parse(text);
    const auto node = read_document(text);
    ASSERT_TRUE(node.has_value()) << text;
    switch (node->kind) {
      case Node::Kind::String:
        EXPECT_EQ(node->text, expected.get<std::string>()) << text;
        break;
      case Node::Kind::Integer:
        ASSERT_TRUE(expected.is_number_integer()) << text;
        if (node->negative) {
          EXPECT_EQ(0 - node->magnitude, static_cast<std::uint64_t>(expected.get<std::int64_t>())) << text;
        } else {
          EXPECT_EQ(node->magnitude, expected.get<std::uint64_t>()) << text;
        }
        break;
      case Node::Kind::Float: {
        ASSERT_TRUE(expected.is_number_float()) << text;
        const double want = expected.get<double>();
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the bits, so that -0.0 and 0.0 differ
        EXPECT_EQ(std::memcmp(&node->number, &want, sizeof want), 0) << text;
        break;
      }
      case Node::Kind::Boolean:
        EXPECT_EQ(node->boolean, expected.get<bool>()) << text;
        break;
      default:
        EXPECT_TRUE(expected.is_null()) << text;
    }
  }
}

TEST(ReadDocument, IntegersBeyond64BitsKeepTheirDigits) {
  for (const char* text :
       {"18446744073709551616", "18446744073709552000", "-9223372036854775809", "123456789012345678901234567890"}) {
    const auto node = read_document(text);
    ASSERT_TRUE(node.has_value()) << text;
    EXPECT_EQ(node->kind, Node::Kind::Integer) << text;
    EXPECT_TRUE(node->beyond_64_bits) << text;
    EXPECT_EQ(node->text, text);
  }
}

TEST(ReadDocument, KeepsTheWantedMembersOnceInByteOrderAndNothingBelowThem) {
  constexpr std::array<std::string_view, 4> wanted{"b", "B", "a", "\xC3\xA9"};
  const auto node = read_document(R"({"b":1,"B":[2,[3]],"a":3,"\u00e9":{"x":4},"zz":[5],"a":5})", wanted);
  ASSERT_TRUE(node.has_value());
  std::string order;
  for (const NodeMember& member : node->members) order += member.name + ",";
  EXPECT_EQ(order, "B,a,b,\xC3\xA9,");
  EXPECT_EQ(node->members[1].value.magnitude, 5u) << "the last of equal names";
  // A container inside a kept member is only its kind.
  EXPECT_EQ(node->members[0].value.kind, Node::Kind::Array);
  EXPECT_TRUE(node->members[0].value.elements.empty());
  EXPECT_EQ(node->members[3].value.kind, Node::Kind::Object);
  EXPECT_TRUE(node->members[3].value.members.empty());
}

TEST(ReadDocument, KeepsAsManyLeadingElementsAsNamesAndCountsThemAll) {
  constexpr std::array<std::string_view, 2> wanted{"x", "y"};
  const auto node = read_document(R"(["a",[1,2],3,4,5])", wanted);
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->kind, Node::Kind::Array);
  EXPECT_EQ(node->length, 5u);
  ASSERT_EQ(node->elements.size(), 2u);
  EXPECT_EQ(node->elements[0].text, "a");
  EXPECT_EQ(node->elements[1].kind, Node::Kind::Array);
  EXPECT_TRUE(node->elements[1].elements.empty());
}

TEST(ReadMember, FindsTheLastMemberOfTheTopLevelObjectOnly) {
  EXPECT_EQ(read_member(R"({"req":1,"x":{"req":2},"req":3})", "req")->value().magnitude, 3u);
  EXPECT_EQ(read_member(R"({"r\u0065q":7})", "req")->value().magnitude, 7u);
  EXPECT_FALSE(read_member(R"({"x":{"req":2}})", "req")->has_value());
  EXPECT_FALSE(read_member(R"([{"req":2}])", "req")->has_value());
  EXPECT_FALSE(read_member(R"("req")", "req")->has_value());
  EXPECT_EQ(read_member(R"({"req":1,)", "req").error(), "the payload is not valid JSON");
}

}  // namespace
}  // namespace corvela::json

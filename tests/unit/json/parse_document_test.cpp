#include "json/decode.h"

#include <gtest/gtest.h>

namespace corvela::json {
namespace {

TEST(ParseDocument, RefusesWhatIsNotJson) {
  for (const char* text : {"", "{", "{\"a\":}", "[1,]", "nul", "{\"a\":1}x", "\"\xFF\""}) {
    std::string error;
    EXPECT_FALSE(parse_document(text, &error).has_value()) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(ParseDocument, DeepNestingIsRefusedNotOverflowed) {
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  std::string error;
  EXPECT_FALSE(parse_document(deep, &error).has_value());
  EXPECT_NE(error.find("nested"), std::string::npos);

  const std::string fine = std::string(100, '[') + std::string(100, ']');
  EXPECT_TRUE(parse_document(fine, &error).has_value());
}

TEST(ParseDocument, ObjectMembersAreSortedByBytesAndHeldOnce) {
  auto v = parse_document(R"({"b":1,"B":2,"a":3,"\u00e9":4,"a":5})", nullptr);
  ASSERT_TRUE(v);
  std::string order;
  for (auto it = v->begin(); it != v->end(); ++it) order += it.key() + ",";
  EXPECT_EQ(order, "B,a,b,\xC3\xA9,");
  EXPECT_EQ(v->size(), 4u);
}

TEST(ParseDocument, NumbersBeyond64BitsAreFractions) {
  auto v = parse_document(R"({"n":123456789012345678901234567890,"m":-99999999999999999999})", nullptr);
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)["n"].is_number_float());
  EXPECT_TRUE((*v)["m"].is_number_float());
  std::uint64_t out = 0;
  EXPECT_EQ(decode_unsigned((*v)["n"], 255, "u8", out),
            "invalid type: floating point `1.2345678901234568e+29`, expected u8");
}

TEST(Quote, EscapesAndReplacesInvalidUtf8) {
  EXPECT_EQ(quote("a\"b\\\n\x01"), R"("a\"b\\\n\u0001")");
  EXPECT_EQ(quote("\xFF"), "\"\xEF\xBF\xBD\"");
}

}  // namespace
}  // namespace corvela::json

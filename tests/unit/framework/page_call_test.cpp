// What the bridge checks of what a page sends: the invoke key, and the arguments once the gate let it through.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "framework/page_call.h"

namespace corvela::framework {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

TEST(InvokeKey, IsThirtyTwoHexDigitsAndNewEachTime) {
  std::set<std::string> seen;
  for (int i = 0; i < 50; ++i) {
    const std::string key = make_invoke_key();
    ASSERT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
    seen.insert(key);
  }
  EXPECT_EQ(seen.size(), 50u);
}

TEST(InvokeKey, MatchesOnlyTheWholeKey) {
  struct Case {
    std::string received;
    bool matches;
  };
  const Case cases[] = {
      {kKey, true},
      {"1123456789abcdef0123456789abcdef", false},  // first character
      {"0123456789abcdef0123456789abcdee", false},  // last character
      {"0123456789ABCDEF0123456789ABCDEF", false},  // case
      {kKey.substr(0, 31), false},
      {kKey + "0", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(invoke_key_matches(kKey, c.received), c.matches) << c.received;
  EXPECT_FALSE(invoke_key_matches("", "")) << "no key is no key";
}

TEST(Admission, JsonArgumentsAreParsedOrRefused) {
  struct Case {
    std::string text;
    std::string message;  // empty when admitted
  };
  const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  const std::string too_deep = std::string(129, '[') + std::string(129, ']');
  const Case cases[] = {
      {R"({"req":{"mode":"tcp"}})", ""},
      {"[1,2,3]", ""},
      {"null", ""},
      {deep_ok, ""},
      {"{", "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {"", "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {"{} {}", "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {too_deep, "invalid IPC payload for command `cmd`: JSON nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    auto admitted = admit_args("cmd", c.text);
    EXPECT_EQ(admitted.has_value(), c.message.empty()) << c.text.substr(0, 40);
    if (!admitted) {
      EXPECT_EQ(admitted.error(), c.message) << c.text.substr(0, 40);
    }
  }
}

TEST(Admission, DeliversTheParsedValueAndTheBytesUnchanged) {
  auto json_admission = admit_args("cmd", std::string(R"({"b":2,"a":1})"));
  ASSERT_TRUE(json_admission.has_value());
  EXPECT_EQ(std::get<nlohmann::json>(*json_admission), nlohmann::json::parse(R"({"a":1,"b":2})"));

  const RawBytes bytes{0, 27, 64, 255};
  auto bytes_admission = admit_args("cmd", bytes);
  ASSERT_TRUE(bytes_admission.has_value());
  EXPECT_EQ(std::get<RawBytes>(*bytes_admission), bytes);
}

TEST(Admission, ArgumentsOverTheLimitAreRefusedBeforeParsing) {
  std::string text(kMaxArgsBytes + 1, ' ');
  text.front() = '"';
  text.back() = '"';
  auto admitted = admit_args("cmd", std::move(text));
  ASSERT_FALSE(admitted.has_value());
  EXPECT_EQ(admitted.error(), "invalid IPC payload for command `cmd`: the JSON payload is larger than 33554432 bytes");

  EXPECT_FALSE(admit_args("cmd", RawBytes(kMaxArgsBytes + 1)).has_value());
  EXPECT_TRUE(admit_args("cmd", RawBytes(kMaxArgsBytes)).has_value());
}

TEST(Admission, TheMismatchLineShowsNoKey) {
  EXPECT_EQ(std::string(kKeyMismatchLine).find_first_of("0123456789"), std::string::npos);
  EXPECT_NE(std::string(kKeyMismatchLine).find("did not match"), std::string::npos);
}

}  // namespace
}  // namespace corvela::framework

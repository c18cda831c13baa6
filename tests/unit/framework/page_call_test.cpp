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

TEST(Admission, JsonArgumentsAreCheckedOrRefused) {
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
    EXPECT_EQ(admit_payload("cmd", JsonText{c.text}).value_or(""), c.message) << c.text.substr(0, 40);
  }
}

TEST(Admission, ArgumentsOverTheLimitAreRefusedBeforeTheyAreChecked) {
  std::string text(kMaxArgsBytes + 1, ' ');
  text.front() = '"';
  text.back() = '"';
  EXPECT_EQ(admit_payload("cmd", JsonText{std::move(text)}),
            "invalid IPC payload for command `cmd`: the JSON payload is larger than 33554432 bytes");
  EXPECT_EQ(admit_payload("cmd", RawBytes(kMaxArgsBytes + 1)),
            "invalid IPC payload for command `cmd`: the bytes payload is larger than 33554432 bytes");
  EXPECT_EQ(admit_payload("cmd", RawBytes(kMaxArgsBytes)), std::nullopt);
}

TEST(Admission, TheMismatchLineShowsNoKey) {
  EXPECT_EQ(std::string(kKeyMismatchLine).find_first_of("0123456789"), std::string::npos);
  EXPECT_NE(std::string(kKeyMismatchLine).find("did not match"), std::string::npos);
}

}  // namespace
}  // namespace corvela::framework

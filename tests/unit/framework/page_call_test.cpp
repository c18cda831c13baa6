// The bridge's admission of what a page sends: the invoke key first, then the arguments.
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

TEST(Admission, WrongKeyIsDroppedWhateverTheArguments) {
  for (PageArgs args : {PageArgs{std::string("{}")}, PageArgs{std::string("not json")}, PageArgs{RawBytes{1, 2}}}) {
    PageCall call{"ffffffffffffffffffffffffffffffff", "get_ruzudev_hardware_info", args};
    EXPECT_EQ(admit(kKey, call).verdict, Admission::Verdict::Drop);
  }
}

TEST(Admission, JsonArgumentsAreParsedOrRefused) {
  struct Case {
    std::string text;
    Admission::Verdict verdict;
    std::string message;
  };
  const std::string deep_ok = std::string(127, '[') + std::string(127, ']');
  const std::string too_deep = std::string(129, '[') + std::string(129, ']');
  const Case cases[] = {
      {R"({"req":{"mode":"tcp"}})", Admission::Verdict::Deliver, ""},
      {"[1,2,3]", Admission::Verdict::Deliver, ""},
      {"null", Admission::Verdict::Deliver, ""},
      {deep_ok, Admission::Verdict::Deliver, ""},
      {"{", Admission::Verdict::Reject, "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {"", Admission::Verdict::Reject, "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {"{} {}", Admission::Verdict::Reject, "invalid IPC payload for command `cmd`: the payload is not valid JSON"},
      {too_deep, Admission::Verdict::Reject,
       "invalid IPC payload for command `cmd`: JSON nested deeper than 128 levels"},
  };
  for (const Case& c : cases) {
    PageCall call{kKey, "cmd", c.text};
    Admission admission = admit(kKey, call);
    EXPECT_EQ(admission.verdict, c.verdict) << c.text.substr(0, 40);
    EXPECT_EQ(admission.message, c.message) << c.text.substr(0, 40);
  }
}

TEST(Admission, DeliversTheParsedValueAndTheBytesUnchanged) {
  PageCall json_call{kKey, "cmd", std::string(R"({"b":2,"a":1})")};
  Admission json_admission = admit(kKey, json_call);
  ASSERT_EQ(json_admission.verdict, Admission::Verdict::Deliver);
  EXPECT_EQ(std::get<nlohmann::json>(json_admission.payload), nlohmann::json::parse(R"({"a":1,"b":2})"));

  const RawBytes bytes{0, 27, 64, 255};
  PageCall bytes_call{kKey, "cmd", bytes};
  Admission bytes_admission = admit(kKey, bytes_call);
  ASSERT_EQ(bytes_admission.verdict, Admission::Verdict::Deliver);
  EXPECT_EQ(std::get<RawBytes>(bytes_admission.payload), bytes);
}

TEST(Admission, ArgumentsOverTheLimitAreRefusedBeforeParsing) {
  std::string text(kMaxArgsBytes + 1, ' ');
  text.front() = '"';
  text.back() = '"';
  PageCall call{kKey, "cmd", std::move(text)};
  Admission admission = admit(kKey, call);
  EXPECT_EQ(admission.verdict, Admission::Verdict::Reject);
  EXPECT_EQ(admission.message, "invalid IPC payload for command `cmd`: the JSON payload is larger than 33554432 bytes");

  PageCall bytes_call{kKey, "cmd", RawBytes(kMaxArgsBytes + 1)};
  EXPECT_EQ(admit(kKey, bytes_call).verdict, Admission::Verdict::Reject);

  PageCall at_limit{kKey, "cmd", RawBytes(kMaxArgsBytes)};
  EXPECT_EQ(admit(kKey, at_limit).verdict, Admission::Verdict::Deliver);
}

TEST(Admission, TheMismatchLineShowsNoKey) {
  EXPECT_EQ(std::string(kKeyMismatchLine).find_first_of("0123456789"), std::string::npos);
  EXPECT_NE(std::string(kKeyMismatchLine).find("did not match"), std::string::npos);
}

}  // namespace
}  // namespace corvela::framework

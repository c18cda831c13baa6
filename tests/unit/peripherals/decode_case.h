#pragma once
// One row of a request decoder's table: the JSON value under `req`, and the fault it must give (none when it
// decodes).

#include <string>

#include <gtest/gtest.h>

#include "json/decode.h"

namespace corvela::peripherals {

struct DecodeCase {
  const char* name;
  const char* req;    // JSON text of the value under `req`
  const char* fault;  // expected fault text, or nullptr when the value decodes
};

// The row's text read as the dispatcher reads the value under `req`: keeping the request's members.
inline json::Node read_req(const char* text, json::Wanted members) {
  auto node = json::read_document(text, members);
  EXPECT_TRUE(node.has_value()) << text;
  return node.value_or(json::Node{});
}

// Decodes the row's value and checks that it decodes, or fails with exactly the row's fault.
template <class Decode>
void expect_decoding(const DecodeCase& c, Decode decode, json::Wanted members) {
  auto decoded = decode(read_req(c.req, members));
  if (c.fault == nullptr) {
    EXPECT_TRUE(decoded.has_value()) << decoded.error();
  } else {
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), c.fault);
  }
}

inline std::string decode_case_name(const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

}  // namespace corvela::peripherals

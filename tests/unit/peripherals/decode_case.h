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

// Decodes the row's value and checks that it decodes, or fails with exactly the row's fault.
template <class Decode>
void expect_decoding(const DecodeCase& c, Decode decode) {
  auto decoded = decode(json::Value::parse(c.req));
  if (c.fault == nullptr) {
    EXPECT_TRUE(decoded.has_value()) << decoded.error();
  } else {
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error(), c.fault);
  }
}

inline std::string decode_case_name(const testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }

}  // namespace corvela::peripherals

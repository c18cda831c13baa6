// The unit tests run with loopback as their only network (tests/loopback_only.sh). These cases fail when a
// name the hosts file does not hold would reach a real name server, or a connection a real host.

#include <chrono>
#include <cstdlib>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/socket.h"
#include "support/error_texts.h"

namespace corvela::platform {
namespace {

bool isolated() {
  const char* flag = std::getenv("CORVELA_LOOPBACK_ONLY");
  return flag != nullptr && std::string(flag) == "1";
}

TEST(LoopbackOnly, ANameOutsideTheHostsFileFindsNoNameServer) {
  if (!isolated()) {
    GTEST_SKIP() << "no private network namespace here: name look-ups in these tests reach this machine's resolver";
  }
  // A name server that answered would say the name does not exist; with no network there is none to ask.
  const auto resolved = resolve_socket_addresses("corvela-loopback-check.invalid:80");
  ASSERT_FALSE(resolved.has_value()) << format_socket_address(resolved->front());
  EXPECT_EQ(resolved.error(), test::no_name_server_text());
}

TEST(LoopbackOnly, NoRouteToAnyOtherHost) {
  if (!isolated()) {
    GTEST_SKIP() << "no private network namespace here: these tests run on this machine's own network";
  }
  // 192.0.2.1 is reserved for documentation (RFC 5737): without isolation the attempt would wait, not fail.
  const auto address = resolve_socket_addresses("192.0.2.1:9");
  ASSERT_TRUE(address.has_value()) << address.error();
  const auto connection = connect_tcp(address->front(), std::chrono::seconds(2));
  ASSERT_FALSE(connection.has_value());
  EXPECT_EQ(connection.error(), test::network_unreachable_text());
}

}  // namespace
}  // namespace corvela::platform

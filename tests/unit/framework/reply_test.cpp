// A reply settles the page's promise once, whichever thread settles it and however often.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/reply.h"

namespace corvela::framework {
namespace {

TEST(Reply, SettlesOnceWhenManyThreadsRace) {
  for (int round = 0; round < 50; ++round) {
    std::atomic<int> delivered{0};
    Reply reply([&](Outcome) { delivered.fetch_add(1); });
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back([&, i] {
        while (!go.load()) std::this_thread::yield();
        if (i % 2)
          reply.resolve_json("true");
        else
          reply.reject("no");
      });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(delivered.load(), 1);
    EXPECT_TRUE(reply.settled());
  }
}

TEST(Reply, CopiesShareTheOneSettlement) {
  std::vector<Outcome> seen;
  Reply first([&](Outcome o) { seen.push_back(std::move(o)); });
  Reply copy = first;  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is tested
  copy.reject("Command x not found");
  first.resolve_json("null");
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_FALSE(seen[0].ok);
  EXPECT_EQ(seen[0].body, "Command x not found");
}

TEST(Reply, AReplyWithoutASinkOrNeverSettledIsHarmless) {
  Reply empty;
  empty.resolve_json("1");
  EXPECT_FALSE(empty.settled());
  bool called = false;
  {
    Reply dropped([&](Outcome) { called = true; });
  }
  EXPECT_FALSE(called);
}

}  // namespace
}  // namespace corvela::framework

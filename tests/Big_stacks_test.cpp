// Jobs on big stacks kept from call to call: formulas nested as deeply as
// the reader accepts are checked on a caller's small stack; what a job
// throws reaches its caller; kept workers run every job they are handed.

#include "embed/Big_stack_workers.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Model_check.hpp"
#include "embed/Vorn_embed.hpp"
#include "model/Model_json.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using vorn::embed::big_stack_workers;
using vorn::embed::big_stacks;
using vorn::embed::decision_stack_bytes;

// Runs job on a new thread with a stack of `bytes`, and waits for it.
void on_small_stack(std::size_t bytes, const std::function<void()>& job) {
  pthread_attr_t attr;
  ASSERT_EQ(pthread_attr_init(&attr), 0);
  ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
  pthread_t thread;
  auto entry = [](void* j) -> void* {
    (*static_cast<const std::function<void()>*>(j))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attr, entry,
                           const_cast<std::function<void()>*>(&job)),
            0);
  pthread_attr_destroy(&attr);
  pthread_join(thread, nullptr);
}

// Matching pennies: the sides match (state 1) or not (state 2) for ever.
vorn::model::game_model pennies() {
  return vorn::model::read_model_json(R"({"agents": [1, 2],
 "propositions": ["match", "p"],
 "initial": 0,
 "states": [
  {"name": "play", "true": [], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "same", "true": ["match"], "moves": [1, 1], "next": [1]},
  {"name": "different", "true": [], "moves": [1, 1], "next": [2]}]})");
}

// The deepest formula the reader accepts: one operator nested `levels`
// times around "match".
std::string nested(const std::string& op, std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i)
    text += op;
  return text + "match";
}

struct deep_case {
  const char* op;
};

class Deep_formulas : public ::testing::TestWithParam<deep_case> {};

// Only the state "same" has match, for ever: every one of these formulas
// holds there alone.
TEST_P(Deep_formulas, AreCheckedOnASmallStack) {
  const vorn::model::game_model m = pennies();
  const std::string deepest = nested(GetParam().op, 10239);
  const std::vector<bool> expected{false, true, false};
  big_stacks kept(decision_stack_bytes);
  vorn::embed::model_check on_kept, for_the_call, too_deep;
  on_small_stack(256 << 10, [&] {
    on_kept = vorn::embed::check_model(kept, m, deepest);
    for_the_call = vorn::embed::check_model(m, deepest);
    too_deep = vorn::embed::check_model(kept, m, GetParam().op + deepest);
  });
  EXPECT_EQ(on_kept.error_message, "");
  EXPECT_EQ(on_kept.holds, expected);
  EXPECT_EQ(for_the_call.holds, expected);
  EXPECT_TRUE(too_deep.holds.empty());
  EXPECT_NE(too_deep.error_message, "");
}

INSTANTIATE_TEST_SUITE_P(Operators, Deep_formulas,
                         ::testing::Values(deep_case{"<<1>>X"},
                                           deep_case{"<<1>>G"},
                                           deep_case{"<<1>>F"},
                                           deep_case{"<<1>>p U "}),
                         [](const auto& info) {
                           return std::string(1, info.param.op[5] == 'p'
                                                     ? 'U'
                                                     : info.param.op[5]);
                         });

// Recurses `depth` times with a frame of about 1 KiB each.
int recurse(int depth) {
  volatile char frame[1024] = {};
  frame[0] = static_cast<char>(depth);
  return depth == 0 ? frame[0] : recurse(depth - 1) + frame[0];
}

// What recurse(depth) returns, without recursion.
int sum_of_frames(int depth) {
  int sum = 0;
  for (int d = 0; d <= depth; ++d)
    sum += static_cast<char>(d);
  return sum;
}

constexpr int sixteen_mib_of_frames = 16 << 10;

TEST(Big_stacks, AJobGoesFarDeeperThanItsCallersStack) {
  big_stacks kept(64 << 20);
  int first = -1;
  int again = -1;
  on_small_stack(256 << 10, [&] {
    kept.run([&] { first = recurse(sixteen_mib_of_frames); });
    kept.run([&] { again = recurse(sixteen_mib_of_frames); }); // kept stack
  });
  EXPECT_EQ(first, sum_of_frames(sixteen_mib_of_frames));
  EXPECT_EQ(again, first);
}

// The resident kibibytes of the mapping that holds address, from
// /proc/self/smaps; -1 when none does.
long resident_kib_around(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t low = 0, high = 0;
    char dash = 0;
    std::istringstream fields(line);
    if (fields >> std::hex >> low >> dash >> high && dash == '-' &&
        line.find(':') > line.find(' '))
      inside = low <= at && at < high;
    else if (inside && line.rfind("Rss:", 0) == 0)
      return std::stol(line.substr(4));
  }
  return -1;
}

TEST(Big_stacks, ADeepJobGivesBackItsDeepPages) {
  big_stacks kept(256 << 20);
  const void* on_stack = nullptr;
  kept.run([&] {
    char here = 0;
    on_stack = &here;
    recurse(4 * sixteen_mib_of_frames); // 64 MiB of frames
  });
  const long kib = resident_kib_around(on_stack);
  EXPECT_GT(kib, 0);
  EXPECT_LT(kib, 16 << 10); // what an ordinary thread's stack holds, and less
}

TEST(Big_stacks, WhatAJobThrowsReachesItsCaller) {
  big_stacks kept(1 << 20);
  EXPECT_THROW(kept.run([] { throw std::invalid_argument("bad"); }),
               std::invalid_argument);
  bool ran = false;
  kept.run([&] { ran = true; }); // the stack came back
  EXPECT_TRUE(ran);
}

TEST(Big_stacks, ThreadsShareTheStacks) {
  big_stacks kept(1 << 20);
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i)
        kept.run([&] { done += recurse(64) >= 0; });
    });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(done.load(), 8 * 200);
}

TEST(Big_stack_workers, EveryJobStartedRunsBeforeTheWorkersEnd) {
  std::atomic<int> done{0};
  {
    big_stack_workers workers(1 << 20);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([&] {
        for (int i = 0; i < 100; ++i)
          ASSERT_TRUE(workers.start([&] { done += recurse(64) >= 0; }));
      });
    for (std::thread& t : threads)
      t.join();
  } // the destructor waits for the jobs started
  EXPECT_EQ(done.load(), 4 * 100);
}

TEST(Big_stack_workers, AJobRunsOnTheWorkersStack) {
  big_stack_workers workers(64 << 20);
  std::mutex lock;
  std::condition_variable ended;
  int result = -1;
  on_small_stack(256 << 10, [&] {
    ASSERT_TRUE(workers.start([&] {
      const int r = recurse(sixteen_mib_of_frames);
      std::lock_guard<std::mutex> guard(lock);
      result = r;
      ended.notify_one();
    }));
    std::unique_lock<std::mutex> guard(lock);
    ended.wait(guard, [&] { return result != -1; });
  });
  EXPECT_EQ(result, sum_of_frames(sixteen_mib_of_frames));
}

} // namespace

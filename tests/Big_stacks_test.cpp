// Jobs on big stacks kept from call to call: a job goes far deeper than
// its caller's stack and gives the deep pages back; what a job throws
// reaches its caller; kept workers run every job they are handed.

#include "embed/Big_stack_workers.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Vorn_embed.hpp"
#include "Small_stack.hpp"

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
using vorn::test_support::on_small_stack;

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

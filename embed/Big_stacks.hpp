#pragma once
// Big stacks, kept from call to call, to run a job on the calling thread.
//
// A decision and the reading of a formula text recurse once per nesting
// level, so they need a stack far larger than a caller's thread may have.
// Instead of a thread with such a stack for every call (mapping and
// unmapping it is serialised over the whole process, and waking a thread
// costs more than a small decision), the calling thread itself moves onto
// a big stack for the job and back. The stacks are mapped once, as many as
// jobs ever ran at the same time, each with a guard page below it.
//
// After each job the pages of its stack deeper than an ordinary thread's
// stack go back to the kernel, so a deep formula does not keep them.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace vorn::embed {

class big_stacks {
public:
  explicit big_stacks(std::size_t stack_bytes);
  // No job may be running.
  ~big_stacks();
  big_stacks(const big_stacks&) = delete;
  big_stacks& operator=(const big_stacks&) = delete;

  // Runs the job on the calling thread, on one of the stacks, and passes
  // on what it throws. When no stack is free and none can be mapped (a
  // tight address-space limit), on the caller's own stack.
  void run(const std::function<void()>& job);

private:
  struct region {
    char* base = nullptr;  // the guard page, then the stack
    std::size_t bytes = 0; // both
  };
  region take();
  void give_back(region r);

  const std::size_t stack_bytes_;
  std::mutex lock_; // guards free_
  std::vector<region> free_;
};

} // namespace vorn::embed

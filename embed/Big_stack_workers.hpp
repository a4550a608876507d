#pragma once
// Threads with a big stack, kept from job to job, for a caller that must
// go on while the job runs (to see a signal, say); a caller that can wait
// runs its job on a big stack of its own thread (Big_stacks.hpp) at less
// cost.
//
// Making and joining a thread with a big stack for every job maps and
// unmaps the stack, and the kernel serialises that over the whole process.
// The workers here are made once, as many as jobs ever ran at the same
// time, and wait for the next job, each on its own, a short while awake
// and then asleep.
//
// After each job a worker gives back to the kernel the pages of its stack
// that lie deeper than an ordinary thread's stack, so a deep formula does
// not keep its stack's memory taken.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vorn::embed {

class big_stack_workers {
public:
  explicit big_stack_workers(std::size_t stack_bytes);
  // Waits for the jobs started, then ends every worker.
  ~big_stack_workers();
  big_stack_workers(const big_stack_workers&) = delete;
  big_stack_workers& operator=(const big_stack_workers&) = delete;

  // Hands the job to an idle worker, or to a new one; false when no worker
  // is idle and no thread can be made (a tight address-space limit). The
  // job must not throw; it tells its own end to whoever waits for it.
  bool start(std::function<void()> job);

  struct worker; // one thread and the job handed to it

private:
  static void* serve(void* worker);
  worker* new_worker();
  void now_idle(worker& w);

  const std::size_t stack_bytes_;
  std::mutex lock_;                 // guards idle_ and workers_
  std::vector<worker*> idle_;       // the last to end its job on top
  std::vector<std::unique_ptr<worker>> workers_;
};

} // namespace vorn::embed

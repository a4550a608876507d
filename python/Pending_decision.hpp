#pragma once
// A decision run for Python: on one of the module's big-stack workers, so
// that the calling thread can wait for it without the GIL and still see
// Ctrl+C.

#include "embed/Big_stack_workers.hpp"
#include "embed/Vorn_embed.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace vorn::python {

class pending_decision {
public:
  // options.stop is replaced by this object's own. The workers must have
  // stacks of embed::decision_stack_bytes and outlive this object.
  pending_decision(embed::big_stack_workers& workers, std::string text,
                   embed::decide_options options);
  // Asks a started decision to stop and waits for its end.
  ~pending_decision();
  pending_decision(const pending_decision&) = delete;
  pending_decision& operator=(const pending_decision&) = delete;

  // Starts deciding on a worker; false when no worker is idle and no
  // thread can be made (a tight address-space limit).
  bool start();
  // Whether the decision ended within `slice`.
  bool wait_for(std::chrono::milliseconds slice);
  void wait();
  void request_stop() { stop_.request_stop(); }
  // The decision, once it ended (after wait(), or wait_for() answered
  // true).
  embed::decision take();
  // Decides on the calling thread instead (embed::decide makes a thread
  // of its own when it can), when start() failed.
  embed::decision decide_here() { return embed::decide(text_, options_); }

private:
  void run();

  embed::big_stack_workers& workers_;
  std::string text_;
  embed::decide_options options_;
  std::stop_source stop_;
  std::mutex lock_;
  std::condition_variable ended_;
  std::optional<embed::decision> result_;
  bool started_ = false;
};

// Decides on a pending_decision, waiting with the GIL released; between
// slices of the wait it lets Python handle signals: when a handler raises
// (KeyboardInterrupt on Ctrl+C), the decision is asked to stop, waited
// for, and the exception goes on. Call with the GIL held.
embed::decision decide_interruptibly(embed::big_stack_workers& workers,
                                     std::string text,
                                     embed::decide_options options);

} // namespace vorn::python

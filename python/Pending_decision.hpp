#pragma once
// A decision run for Python: on a thread of its own, so that the calling
// thread can wait for it without the GIL and still see Ctrl+C.

#include "embed/Vorn_embed.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace vorn::python {

class pending_decision {
public:
  // Starts deciding text; options.stop is replaced by this object's own.
  pending_decision(std::string text, embed::decide_options options);
  // Asks the decision to stop and waits for its end.
  ~pending_decision();
  pending_decision(const pending_decision&) = delete;
  pending_decision& operator=(const pending_decision&) = delete;

  // Whether the decision ended within `slice`.
  bool wait_for(std::chrono::milliseconds slice);
  void wait();
  void request_stop() { stop_.request_stop(); }
  // The decision, once it ended (wait() first).
  embed::decision take();

private:
  std::string text_;
  embed::decide_options options_;
  std::stop_source stop_;
  std::mutex lock_;
  std::condition_variable ended_;
  std::optional<embed::decision> result_;
  std::thread worker_; // last: it starts once the rest is made
};

// Decides on a pending_decision, waiting with the GIL released; between
// slices of the wait it lets Python handle signals: when a handler raises
// (KeyboardInterrupt on Ctrl+C), the decision is asked to stop, waited
// for, and the exception goes on. Call with the GIL held.
embed::decision decide_interruptibly(std::string text,
                                     embed::decide_options options);

} // namespace vorn::python

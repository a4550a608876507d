#pragma once
// A list of texts decided on several of the module's big-stack workers
// while the calling thread, holding the GIL only for that, takes their
// decisions in input order as they come: deciding small formulas from
// several Python threads, one call each, passes the GIL at every call,
// and that handover, not the decisions, bounds how many a second they
// make.

#include "embed/Big_stack_workers.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Vorn_embed.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace vorn::python {

class decision_batch {
public:
  // Each text is decided with options, its deadline (when timeout is
  // given) counted from its own start; options.stop is replaced by this
  // batch's own. The workers must have stacks of
  // embed::decision_stack_bytes and outlive this object.
  decision_batch(embed::big_stack_workers& workers,
                 std::vector<std::string> texts, embed::decide_options options,
                 std::optional<std::chrono::steady_clock::duration> timeout);
  // Asks the decisions to stop and waits for the workers to end.
  ~decision_batch();
  decision_batch(const decision_batch&) = delete;
  decision_batch& operator=(const decision_batch&) = delete;

  std::size_t size() const { return texts_.size(); }
  // Starts up to `threads` workers (not more than there are texts); the
  // number started, 0 when no thread can be made (a tight address-space
  // limit).
  std::size_t start(std::size_t threads);
  // Decides the texts no worker took on the calling thread, on one of
  // stacks (of embed::decision_stack_bytes): where start() made none.
  void decide_here(embed::big_stacks& stacks);
  // Whether text i was decided within `slice` (or already); false too
  // when the workers ended without it (stopped).
  bool wait_for(std::size_t i, std::chrono::milliseconds slice);
  // Asks the decisions to stop and waits for the workers to end.
  void stop();
  // The decision of text i, once wait_for(i, ...) answered true.
  embed::decision take(std::size_t i) { return std::move(results_[i]); }

private:
  void decide_until_none_left();
  void decide(std::size_t i, const embed::decide_options& options);
  std::size_t next_text() {
    return next_.fetch_add(1, std::memory_order_relaxed);
  }
  embed::decide_options options_for_one() const;

  embed::big_stack_workers& workers_;
  const std::vector<std::string> texts_;
  const embed::decide_options options_;
  const std::optional<std::chrono::steady_clock::duration> timeout_;
  std::stop_source stop_;
  std::atomic<std::size_t> next_{0}; // the first text no worker took yet
  std::vector<embed::decision> results_;
  std::unique_ptr<std::atomic<bool>[]> decided_; // results_[i] is in
  std::atomic<std::size_t> awaited_{0}; // the text the caller waits for
  std::mutex lock_;                     // guards running_
  std::condition_variable changed_;     // awaited_ decided, or running_ 0
  std::size_t running_ = 0;
};

// Decides texts on up to `threads` workers and hands each decision, in
// input order, to take (with the GIL held) while the workers go on with
// the others. It waits with the GIL released and, between slices of the
// wait, lets Python handle signals: when a handler raises
// (KeyboardInterrupt on Ctrl+C), or take throws, the decisions are asked
// to stop, waited for, and the exception goes on. Where no worker can be
// made, decides them on one of stacks (no stopping by Ctrl+C then). Call
// with the GIL held.
void decide_all_interruptibly(
    embed::big_stack_workers& workers, embed::big_stacks& stacks,
    std::vector<std::string> texts, embed::decide_options options,
    std::optional<std::chrono::steady_clock::duration> timeout,
    std::size_t threads, const std::function<void(embed::decision)>& take);

} // namespace vorn::python

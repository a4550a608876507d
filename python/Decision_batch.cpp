#include "python/Decision_batch.hpp"

#include "python/Pending_decision.hpp"

#include <algorithm>
#include <pybind11/pybind11.h>

namespace vorn::python {

decision_batch::decision_batch(
    embed::big_stack_workers& workers, std::vector<std::string> texts,
    embed::decide_options options,
    std::optional<std::chrono::steady_clock::duration> timeout)
    : workers_(workers), texts_(std::move(texts)), options_(std::move(options)),
      timeout_(timeout), results_(texts_.size()),
      decided_(std::make_unique<std::atomic<bool>[]>(texts_.size())) {}

decision_batch::~decision_batch() { stop(); }

embed::decide_options decision_batch::options_for_one() const {
  embed::decide_options o = options_;
  o.stop = stop_.get_token();
  if (timeout_)
    o.deadline = std::chrono::steady_clock::now() + *timeout_;
  return o;
}

void decision_batch::decide(std::size_t i,
                            const embed::decide_options& options) {
  // On a worker, the stack that decide() would make: it decides on it.
  results_[i] = embed::decide_on_calling_thread(texts_[i], options);
  decided_[i].store(true);
  // Both sequentially consistent: either the caller sees the flag, or this
  // sees that the caller waits for it and wakes it.
  if (awaited_.load() == i) {
    std::lock_guard<std::mutex> guard(lock_);
    changed_.notify_all();
  }
}

void decision_batch::decide_until_none_left() {
  while (!stop_.stop_requested()) {
    const std::size_t i = next_text();
    if (i >= texts_.size())
      break;
    decide(i, options_for_one());
  }
  std::lock_guard<std::mutex> guard(lock_);
  if (--running_ == 0)
    changed_.notify_all();
}

std::size_t decision_batch::start(std::size_t threads) {
  const std::size_t wanted = std::min(threads, texts_.size());
  std::size_t started = 0;
  for (; started < wanted; ++started) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      ++running_;
    }
    if (!workers_.start([this] { decide_until_none_left(); })) {
      std::lock_guard<std::mutex> guard(lock_);
      --running_;
      break;
    }
  }
  return started;
}

void decision_batch::decide_here(embed::big_stacks& stacks) {
  for (std::size_t i = next_text(); i < texts_.size(); i = next_text()) {
    results_[i] = embed::decide(stacks, texts_[i], options_for_one());
    decided_[i].store(true);
  }
}

bool decision_batch::wait_for(std::size_t i,
                              std::chrono::milliseconds slice) {
  // A small decision ends sooner than a sleeping caller wakes: first a
  // short wait awake.
  constexpr std::chrono::microseconds awake_wait{30};
  const auto until = std::chrono::steady_clock::now() + awake_wait;
  do
    if (decided_[i].load())
      return true;
  while (std::chrono::steady_clock::now() < until);
  std::unique_lock<std::mutex> guard(lock_);
  awaited_.store(i);
  changed_.wait_for(guard, slice,
                    [&] { return decided_[i].load() || running_ == 0; });
  return decided_[i].load();
}

void decision_batch::stop() {
  stop_.request_stop();
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait(guard, [this] { return running_ == 0; });
}

namespace {

// Waits for text i with the GIL released, in slices between which Python
// handles signals; raises what a handler raised, the batch stopped.
void wait_interruptibly(decision_batch& batch, std::size_t i) {
  // As often as a single decision's wait returns to Python.
  constexpr std::chrono::milliseconds slice{50};
  while (!without_gil([&] { return batch.wait_for(i, slice); }))
    if (PyErr_CheckSignals() != 0) {
      without_gil([&] {
        batch.stop();
        return true;
      });
      throw pybind11::error_already_set();
    }
}

} // namespace

void decide_all_interruptibly(
    embed::big_stack_workers& workers, embed::big_stacks& stacks,
    std::vector<std::string> texts, embed::decide_options options,
    std::optional<std::chrono::steady_clock::duration> timeout,
    std::size_t threads, const std::function<void(embed::decision)>& take) {
  decision_batch batch(workers, std::move(texts), std::move(options), timeout);
  const bool on_workers = batch.start(threads) > 0;
  if (!on_workers)
    without_gil([&] {
      batch.decide_here(stacks);
      return true;
    });
  for (std::size_t i = 0; i < batch.size(); ++i) {
    if (on_workers)
      wait_interruptibly(batch, i);
    take(batch.take(i));
  }
}

} // namespace vorn::python

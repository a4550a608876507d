#include "python/Pending_decision.hpp"

#include <pybind11/pybind11.h>

namespace vorn::python {

namespace py = pybind11;

pending_decision::pending_decision(embed::big_stack_workers& workers,
                                   std::string text,
                                   embed::decide_options options)
    : workers_(workers), text_(std::move(text)), options_(std::move(options)) {
  options_.stop = stop_.get_token();
}

pending_decision::~pending_decision() {
  if (!started_)
    return;
  stop_.request_stop();
  wait(); // the worker still uses this object until the result is in
}

void pending_decision::run() {
  // The worker has the stack that decide() would make: it decides on it.
  embed::decision d = embed::decide_on_calling_thread(text_, options_);
  std::lock_guard<std::mutex> guard(lock_);
  result_ = std::move(d);
  ended_.notify_all();
}

bool pending_decision::start() {
  started_ = workers_.start([this] { run(); });
  return started_;
}

bool pending_decision::wait_for(std::chrono::milliseconds slice) {
  std::unique_lock<std::mutex> guard(lock_);
  return ended_.wait_for(guard, slice, [this] { return result_.has_value(); });
}

void pending_decision::wait() {
  std::unique_lock<std::mutex> guard(lock_);
  ended_.wait(guard, [this] { return result_.has_value(); });
}

embed::decision pending_decision::take() {
  std::lock_guard<std::mutex> guard(lock_);
  // Moves the result out, so call this once.
  return std::move(*result_);
}

embed::decision decide_interruptibly(embed::big_stack_workers& workers,
                                     std::string text,
                                     embed::decide_options options) {
  // Python runs signal handlers only between its own instructions: the
  // wait returns to it this often.
  constexpr std::chrono::milliseconds slice{50};
  pending_decision pending(workers, std::move(text), std::move(options));
  if (!pending.start()) {
    py::gil_scoped_release unlocked;
    return pending.decide_here(); // no stopping by Ctrl+C then
  }
  for (;;) {
    bool ended;
    {
      py::gil_scoped_release unlocked;
      ended = pending.wait_for(slice);
    }
    if (ended)
      return pending.take();
    if (PyErr_CheckSignals() != 0) {
      pending.request_stop();
      {
        py::gil_scoped_release unlocked;
        pending.wait();
      }
      throw py::error_already_set();
    }
  }
}

} // namespace vorn::python

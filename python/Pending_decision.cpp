/*
 * Runs a decision on its own pthread while the Python thread waits in short slices and checks for
 * signals between them. The worker stores its result under the mutex and then notifies; the waits
 * test the result itself, so an end that comes before the wait is not missed. The order is
 * start(), a wait that saw the result, then take().
 */
#include "python/Pending_decision.hpp"

#include <pybind11/pybind11.h>

namespace vorn::python {

namespace py = pybind11;

pending_decision::pending_decision(std::string text,
                                   embed::decide_options options)
    : text_(std::move(text)), options_(std::move(options)) {
  options_.stop = stop_.get_token();
}

pending_decision::~pending_decision() {
  if (!started_)
    return;
  // A stop is a request, so the join is what keeps the members alive until the worker has finished
  // with them.
  stop_.request_stop();
  pthread_join(thread_, nullptr);
}

void* pending_decision::run(void* self) {
  auto* p = static_cast<pending_decision*>(self);
  // The thread has the stack that decide() would make: it decides on it.
  embed::decision d = embed::decide_on_calling_thread(p->text_, p->options_);
  std::lock_guard<std::mutex> guard(p->lock_);
  p->result_ = std::move(d);
  p->ended_.notify_all();
  return nullptr;
}

bool pending_decision::start() {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
    return false;
  // If the stack size is refused, no thread is created and started_ stays false, so the destructor
  // joins nothing.
  started_ =
      pthread_attr_setstacksize(&attr, embed::decision_stack_bytes) == 0 &&
      pthread_create(&thread_, &attr, &pending_decision::run, this) == 0;
  pthread_attr_destroy(&attr);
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

embed::decision decide_interruptibly(std::string text,
                                     embed::decide_options options) {
  // Python runs signal handlers only between its own instructions: the
  // wait returns to it this often.
  constexpr std::chrono::milliseconds slice{50};
  pending_decision pending(std::move(text), std::move(options));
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
    // Tested before signals: a finished decision is returned even when one is pending.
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

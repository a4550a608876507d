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
  return std::move(*result_);
}

namespace {

// Runs work without the GIL. The GIL is taken back outside any destructor:
// at interpreter exit Python ends a thread that asks for the GIL by
// unwinding its stack (pthread_exit), which a destructor, being noexcept,
// would turn into std::terminate; unwinding through here only runs the
// destructors of the frames above, which stop and join the decision.
template <class Work> auto without_gil(Work work) {
  PyThreadState* state = PyEval_SaveThread();
  auto result = work();
  PyEval_RestoreThread(state);
  return result;
}

} // namespace

embed::decision decide_interruptibly(std::string text,
                                     embed::decide_options options) {
  // Python runs signal handlers only between its own instructions: the
  // wait returns to it this often.
  constexpr std::chrono::milliseconds slice{50};
  pending_decision pending(std::move(text), std::move(options));
  if (!pending.start()) // no stopping by Ctrl+C then
    return without_gil([&] { return pending.decide_here(); });
  for (;;) {
    if (without_gil([&] { return pending.wait_for(slice); }))
      return pending.take();
    if (PyErr_CheckSignals() != 0) {
      pending.request_stop();
      without_gil([&] {
        pending.wait();
        return true;
      });
      throw py::error_already_set();
    }
  }
}

} // namespace vorn::python

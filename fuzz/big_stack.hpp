#pragma once
// The program decides on a thread with a 512 MiB stack (driver/main.cpp):
// the printers and the formula order recurse once per nesting level, and the
// grammar admits formulas nested up to its limit. The fuzz targets run each
// input the same way, on one long-lived worker thread with that stack (a new
// thread per input would cost more than most inputs).

#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <pthread.h>

namespace vorn_fuzz {

inline constexpr std::size_t program_stack_bytes = std::size_t{1} << 29;

class program_stack {
public:
  // Runs body on the worker and waits for it.
  void run(const std::function<void()>& body) {
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &body;
    changed_.notify_all();
    changed_.wait(lock, [&] { return job_ == nullptr; });
  }

  static program_stack& instance() {
    static program_stack* worker = new program_stack(); // never joined
    return *worker;
  }

private:
  program_stack() {
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 ||
        pthread_attr_setstacksize(&attr, program_stack_bytes) != 0 ||
        pthread_create(&thread, &attr, &program_stack::loop, this) != 0) {
      std::fprintf(stderr, "cannot start a thread with the program's stack\n");
      std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_detach(thread);
  }

  static void* loop(void* arg) {
    auto* self = static_cast<program_stack*>(arg);
    std::unique_lock<std::mutex> lock(self->mutex_);
    for (;;) {
      self->changed_.wait(lock, [&] { return self->job_ != nullptr; });
      (*self->job_)();
      self->job_ = nullptr;
      self->changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  const std::function<void()>* job_ = nullptr;
};

template <class F> void on_program_stack(F&& body) {
  program_stack::instance().run(std::function<void()>(body));
}

} // namespace vorn_fuzz

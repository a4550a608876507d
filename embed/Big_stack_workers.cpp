#include "embed/Big_stack_workers.hpp"

#include "embed/Deep_stack_pages.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <pthread.h>

namespace vorn::embed {

struct big_stack_workers::worker {
  big_stack_workers* owner = nullptr;
  pthread_t thread{};
  std::mutex lock; // guards job, asleep and closing
  std::condition_variable woken;
  std::function<void()> job;
  std::atomic<bool> has_job{false}; // read unlocked while waiting awake
  std::atomic<bool> closing{false};
  bool asleep = false;
};

namespace {

// Whether ready() answered true within a short wait, taken awake: about
// what a small decision takes, and far less than a sleeping thread costs
// to wake.
template <class Ready> bool spin_until(Ready ready) {
  constexpr std::chrono::microseconds awake_wait{50};
  const auto until = std::chrono::steady_clock::now() + awake_wait;
  do
    if (ready())
      return true;
  while (std::chrono::steady_clock::now() < until);
  return ready();
}

// The lowest address of the calling thread's stack; nullptr when unknown.
char* stack_bottom() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0)
    return nullptr;
  void* low = nullptr;
  std::size_t size = 0;
  const bool known = pthread_attr_getstack(&attr, &low, &size) == 0;
  pthread_attr_destroy(&attr);
  return known ? static_cast<char*>(low) : nullptr;
}

using worker = big_stack_workers::worker;

// Waits for a job or the end, awake for a short while, then asleep; the
// job, or nothing at the end.
std::function<void()> next_job(worker& w) {
  auto handed = [&w] {
    return w.has_job.load(std::memory_order_acquire) ||
           w.closing.load(std::memory_order_acquire);
  };
  spin_until(handed);
  std::unique_lock<std::mutex> guard(w.lock);
  w.asleep = true;
  w.woken.wait(guard, handed);
  w.asleep = false;
  if (!w.has_job.load(std::memory_order_relaxed))
    return nullptr;
  w.has_job.store(false, std::memory_order_relaxed);
  return std::move(w.job);
}

} // namespace

void* big_stack_workers::serve(void* arg) {
  auto& w = *static_cast<worker*>(arg);
  char* const bottom = stack_bottom();
  while (std::function<void()> job = next_job(w)) {
    job();
    job = nullptr; // what it holds goes before the stack is given back
    char here = 0; // the top of what the next job needs kept
    if (bottom != nullptr)
      release_deep_pages(bottom, &here);
    w.owner->now_idle(w);
  }
  return nullptr;
}

big_stack_workers::big_stack_workers(std::size_t stack_bytes)
    : stack_bytes_(stack_bytes) {}

big_stack_workers::~big_stack_workers() {
  // No job can be started any more: every worker ends after its job.
  for (const std::unique_ptr<worker>& w : workers_) {
    {
      std::lock_guard<std::mutex> guard(w->lock);
      w->closing.store(true, std::memory_order_release);
    }
    w->woken.notify_one();
  }
  for (const std::unique_ptr<worker>& w : workers_)
    pthread_join(w->thread, nullptr);
}

void big_stack_workers::now_idle(worker& w) {
  std::lock_guard<std::mutex> guard(lock_);
  idle_.push_back(&w);
}

// With lock_ held; nullptr when no thread can be made.
worker* big_stack_workers::new_worker() {
  auto w = std::make_unique<worker>();
  w->owner = this;
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0)
    return nullptr;
  const bool made =
      pthread_attr_setstacksize(&attr, stack_bytes_) == 0 &&
      pthread_create(&w->thread, &attr, &serve, w.get()) == 0;
  pthread_attr_destroy(&attr);
  if (!made)
    return nullptr;
  workers_.push_back(std::move(w));
  return workers_.back().get();
}

bool big_stack_workers::start(std::function<void()> job) {
  worker* w = nullptr;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (idle_.empty()) {
      w = new_worker();
    } else {
      w = idle_.back();
      idle_.pop_back();
    }
  }
  if (w == nullptr)
    return false;
  bool asleep;
  {
    std::lock_guard<std::mutex> guard(w->lock);
    w->job = std::move(job);
    w->has_job.store(true, std::memory_order_release);
    asleep = w->asleep;
  }
  if (asleep)
    w->woken.notify_one();
  return true;
}

} // namespace vorn::embed

#include "embed/Big_stacks.hpp"

#include "embed/Deep_stack_pages.hpp"

#include <cstdint>
#include <exception>
#include <sys/mman.h>
#include <unistd.h>
#if !defined(__EMSCRIPTEN__)
#include <ucontext.h>
#endif

// The sanitizers must be told of each switch of stacks; GCC and Clang say
// that they are on in different ways.
#if defined(__SANITIZE_ADDRESS__)
#define VORN_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define VORN_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VORN_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define VORN_THREAD_SANITIZER 1
#endif
#endif
#if defined(VORN_ADDRESS_SANITIZER)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(VORN_THREAD_SANITIZER)
#include <sanitizer/tsan_interface.h>
#endif

namespace vorn::embed {
namespace {

std::size_t page_bytes() {
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

#if defined(__EMSCRIPTEN__)
// WebAssembly has one stack, which cannot be switched: the job runs on it.
bool run_on(char*, std::size_t, const std::function<void()>&,
            std::exception_ptr&) {
  return false;
}
#else
// What the job's context needs, and what it leaves for the caller.
struct switch_state {
  const std::function<void()>* job = nullptr;
  std::exception_ptr failure;
  ucontext_t caller{};
  ucontext_t callee{};
  void* asan_fake_stack = nullptr;
  const void* caller_stack_low = nullptr;
  std::size_t caller_stack_bytes = 0;
  void* tsan_caller = nullptr;
};

__attribute__((noinline)) void run_job(switch_state& s) {
  try {
    (*s.job)();
  } catch (...) {
    s.failure = std::current_exception();
  }
}

// The entry of the job's context; makecontext passes the state's address
// as two halves, since it passes ints.
void on_big_stack(unsigned high, unsigned low) {
  auto* s = reinterpret_cast<switch_state*>(
      (static_cast<std::uintptr_t>(high) << 32) | low);
#if defined(VORN_ADDRESS_SANITIZER)
  __sanitizer_finish_switch_fiber(nullptr, &s->caller_stack_low,
                                  &s->caller_stack_bytes);
#endif
  run_job(*s);
#if defined(VORN_ADDRESS_SANITIZER)
  // This stack is left for good; its frames need no keeping.
  __sanitizer_start_switch_fiber(nullptr, s->caller_stack_low,
                                 s->caller_stack_bytes);
#endif
#if defined(VORN_THREAD_SANITIZER)
  __tsan_switch_to_fiber(s->tsan_caller, 0);
#endif
  // Straight back to the caller: a return from here would be counted
  // against the caller's stack by the thread sanitizer.
  setcontext(&s->caller);
}

// Runs the job on [low, low + bytes) and comes back; false when the switch
// cannot be made.
bool run_on(char* low, std::size_t bytes, const std::function<void()>& job,
            std::exception_ptr& failure) {
  switch_state s;
  s.job = &job;
  if (getcontext(&s.callee) != 0)
    return false;
  s.callee.uc_stack.ss_sp = low;
  s.callee.uc_stack.ss_size = bytes;
  s.callee.uc_link = &s.caller;
  const auto address = reinterpret_cast<std::uintptr_t>(&s);
  makecontext(&s.callee, reinterpret_cast<void (*)()>(&on_big_stack), 2,
              static_cast<unsigned>(address >> 32),
              static_cast<unsigned>(address & 0xffffffffu));
#if defined(VORN_THREAD_SANITIZER)
  s.tsan_caller = __tsan_get_current_fiber();
  void* fiber = __tsan_create_fiber(0);
#endif
  // getcontext returns a second time when the job ends (uc_link). It is
  // used rather than swapcontext, which the address sanitizer warns about on
  // standard error whatever the annotations.
  volatile bool left = false;
  const bool saved = getcontext(&s.caller) == 0;
  if (saved && !left) {
    left = true;
#if defined(VORN_THREAD_SANITIZER)
    __tsan_switch_to_fiber(fiber, 0);
#endif
#if defined(VORN_ADDRESS_SANITIZER)
    __sanitizer_start_switch_fiber(&s.asan_fake_stack, low, bytes);
#endif
    setcontext(&s.callee); // returns only when it fails
#if defined(VORN_ADDRESS_SANITIZER)
    __sanitizer_finish_switch_fiber(s.asan_fake_stack, nullptr, nullptr);
#endif
#if defined(VORN_THREAD_SANITIZER)
    __tsan_switch_to_fiber(s.tsan_caller, 0);
    __tsan_destroy_fiber(fiber);
#endif
    return false;
  }
#if defined(VORN_ADDRESS_SANITIZER)
  if (saved)
    __sanitizer_finish_switch_fiber(s.asan_fake_stack, nullptr, nullptr);
#endif
#if defined(VORN_THREAD_SANITIZER)
  __tsan_destroy_fiber(fiber);
#endif
  failure = s.failure;
  return saved;
}

#endif

} // namespace

big_stacks::big_stacks(std::size_t stack_bytes) : stack_bytes_(stack_bytes) {}

big_stacks::~big_stacks() {
  for (const region& r : free_)
    munmap(r.base, r.bytes);
}

big_stacks::region big_stacks::take() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (!free_.empty()) {
      region r = free_.back();
      free_.pop_back();
      return r;
    }
  }
  const std::size_t page = page_bytes();
  const std::size_t bytes = (stack_bytes_ + page - 1) / page * page + page;
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                    MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                    -1, 0);
  if (base == MAP_FAILED)
    return {};
  // The guard page: running past the stack faults instead of writing
  // over whatever lies below.
  if (mprotect(base, page, PROT_NONE) != 0) {
    munmap(base, bytes);
    return {};
  }
  return {static_cast<char*>(base), bytes};
}

void big_stacks::give_back(region r) {
  release_deep_pages(r.base + page_bytes(), r.base + r.bytes);
  std::lock_guard<std::mutex> guard(lock_);
  free_.push_back(r);
}

void big_stacks::run(const std::function<void()>& job) {
  const region r = take();
  std::exception_ptr failure;
  const std::size_t page = page_bytes();
  const bool ran = r.base != nullptr &&
                   run_on(r.base + page, r.bytes - page, job, failure);
  if (r.base != nullptr)
    give_back(r);
  if (!ran)
    job();
  else if (failure)
    std::rethrow_exception(failure);
}

} // namespace vorn::embed

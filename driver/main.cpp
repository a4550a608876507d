// The vorn program. The decision runs on a thread with a large stack: the
// formula printers and the formula order recurse once per nesting level, and
// the parser accepts formulas nested up to its limit.

#include "driver/Vorn.hpp"
#include "report/Output_failure.hpp"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

struct invocation {
  int argc;
  char** argv;
  int status;
  // Never destroyed: the program ends without tearing the tableau down.
  vorn::driver::finished_decision* kept;
};

void* run_program(void* arg) {
  auto* call = static_cast<invocation*>(arg);
  call->status =
      vorn::driver::run(call->argc, call->argv, std::cin, std::cout,
                      std::cerr, *call->kept);
  return nullptr;
}

constexpr std::size_t decision_stack_bytes = std::size_t{1} << 29; // 512 MiB

// A large tableau fills hundreds of megabytes with small records, and taking
// each 4 KiB page from the kernel costs more than filling it. So the heap is
// grown once by a large step, asked to be backed by 2 MiB pages, and kept:
// the decision thread allocates from it (one arena), freed memory stays for
// reuse, and blocks of up to 64 MiB come from it too.
void prefer_large_pages() {
#if !defined(__SANITIZE_ADDRESS__)
  std::size_t step = std::size_t{1} << 30;
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    step = std::min<std::size_t>(step, limit.rlim_cur / 4);
  mallopt(M_ARENA_MAX, 1);
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, std::numeric_limits<int>::max());
  mallopt(M_TOP_PAD, static_cast<int>(step));
  auto* start = static_cast<char*>(sbrk(0));
  // More than the heap has left: the heap grows now, by the step.
  void* volatile probe = std::malloc(std::size_t{1} << 20);
  std::free(probe);
  auto* end = static_cast<char*>(sbrk(0));
  constexpr std::uintptr_t large_page = std::uintptr_t{1} << 21;
  std::uintptr_t first =
      (reinterpret_cast<std::uintptr_t>(start) + large_page - 1) &
      ~(large_page - 1);
  std::uintptr_t last = reinterpret_cast<std::uintptr_t>(end);
  if (last > first)
    madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
} // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  prefer_large_pages();
  vorn::driver::finished_decision kept;
  invocation call{argc, argv, 0, &kept};
  pthread_attr_t attr;
  pthread_t thread;
  // Without a thread of that size (a tight address-space limit), the main
  // stack still serves every formula of moderate depth.
  if (pthread_attr_init(&attr) == 0 &&
      pthread_attr_setstacksize(&attr, decision_stack_bytes) == 0 &&
      pthread_create(&thread, &attr, run_program, &call) == 0) {
    pthread_join(thread, nullptr);
  } else {
    run_program(&call);
  }
  // Output that could not be written (a full disk) is no success: status
  // 1, which no other outcome of the program has.
  const int status = vorn::report::status_after_output(
      call.status, 1, std::cout, std::cerr,
      argc > 0 && argv[0] ? argv[0] : "vorn");
  // Everything is written; tearing down a large tableau would only cost time.
  std::_Exit(status);
}

#include "embed/Memory_budget.hpp"

#include <algorithm>

#if defined(__SANITIZE_ADDRESS__)
// Of the sanitizer's runtime (sanitizer/allocator_interface.h, which GCC
// does not install).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vorn::embed {
namespace {

constexpr std::chrono::milliseconds look_interval{1};
// The allocator counts its free blocks to tell the bytes in use: on a heap
// of many free blocks a look takes long, and the next one waits this many
// times as long, so that looking never takes more than a few percent.
constexpr int look_cost_factor = 32;

// When to look next after a look from `began` to `ended`.
std::chrono::steady_clock::time_point
next_look_after(std::chrono::steady_clock::time_point began,
                std::chrono::steady_clock::time_point ended) {
  return ended + std::max<std::chrono::steady_clock::duration>(
                     look_interval, (ended - began) * look_cost_factor);
}

} // namespace

std::size_t heap_in_use() {
  // The bytes handed out and not had back: those of the allocator's arenas
  // and of its separately mapped blocks.
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's allocator replaces glibc's, whose count is then empty.
  return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
#else
  return 0;
#endif
}

bool memory_budget_available() {
#if defined(__SANITIZE_ADDRESS__) || defined(__GLIBC__)
  return true;
#else
  return false;
#endif
}

memory_budget::memory_budget(std::size_t bytes) : bytes_(bytes) {
  const clock::time_point began = clock::now();
  start_ = heap_in_use();
  next_look_ = next_look_after(began, clock::now());
}

bool memory_budget::passed() {
  if (passed_ || !memory_budget_available())
    return passed_;
  const clock::time_point now = clock::now();
  if (now < next_look_)
    return false;
  const std::size_t in_use = heap_in_use();
  next_look_ = next_look_after(now, clock::now());
  passed_ = in_use > start_ && in_use - start_ > bytes_;
  return passed_;
}

} // namespace vorn::embed

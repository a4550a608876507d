#pragma once
// A decision's memory budget: the bytes of heap it may take. The engines
// poll their stop request in every loop; the budget answers that poll with
// "stop" once the heap in use has grown by more than the budget since the
// decision started. It reads the allocator's own count of the bytes in use,
// which is cheap but not free (the allocator walks its free blocks), so it
// looks about once a millisecond, less often when a look takes long: a
// decision may pass its budget by what it takes between two looks.
//
// The count is the process's: with one decision at a time (a child process
// of vorn-check) it is the decision's memory; with several decisions at
// once each also counts what the others take, and stops early rather than
// late.

#include <chrono>
#include <cstddef>

namespace vorn::embed {

// The bytes of heap in use in the process, as the allocator counts them.
std::size_t heap_in_use();

// Whether this build can count the heap in use (glibc can; the page's
// WebAssembly build cannot, and then no budget is kept).
bool memory_budget_available();

class memory_budget {
public:
  // From the heap in use now.
  explicit memory_budget(std::size_t bytes);

  // Whether the heap grew past the budget; looks at most once a millisecond
  // (see above) and, once passed, stays passed.
  bool passed();
  bool was_passed() const { return passed_; }

private:
  using clock = std::chrono::steady_clock;
  std::size_t bytes_;
  std::size_t start_ = 0;
  clock::time_point next_look_;
  bool passed_ = false;
};

} // namespace vorn::embed

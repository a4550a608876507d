#include "embed/Deep_stack_pages.hpp"

#include <cstddef>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace vorn::embed {

// A stack is taken from the top down, so the two pages at the edge of the
// kept part tell whether the job went deeper. Giving pages back makes the
// kernel flush the address translations of every processor that runs this
// process, which small jobs need not pay.
void release_deep_pages(char* low, char* high) {
  constexpr std::size_t kept_bytes = std::size_t{8} << 20;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  if (high <= low || static_cast<std::size_t>(high - low) <= kept_bytes + 2 * page)
    return;
  // mincore and madvise take whole pages: the edge is a page's start.
  char* edge = reinterpret_cast<char*>(
      reinterpret_cast<std::uintptr_t>(high - kept_bytes) & ~(page - 1));
  unsigned char resident[2] = {0, 0};
  if (mincore(edge - 2 * page, 2 * page, resident) == 0 &&
      ((resident[0] | resident[1]) & 1) == 0)
    return;
  madvise(low, static_cast<std::size_t>(edge - low), MADV_DONTNEED);
}

} // namespace vorn::embed

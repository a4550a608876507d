#include "solver/Content_index.hpp"

#include <algorithm>

namespace vorn::solver {

std::uint64_t content_index::hash(std::span<const std::int32_t> content) {
  std::uint64_t h = content.size();
  for (std::int32_t x : content)
    h = (h ^ static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull;
  // The low bits pick the slot: mix the high ones down into them.
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

void content_index::insert(std::uint32_t vertex, std::uint64_t h) {
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<slot> old(std::max<std::size_t>(16, 2 * slots_.size()));
    old.swap(slots_);
    for (const slot& s : old)
      if (s.vertex != empty)
        place(s);
  }
  place({h, vertex});
  ++used_;
}

void content_index::place(const slot& s) {
  std::size_t at = s.hash & mask();
  while (slots_[at].vertex != empty)
    at = (at + 1) & mask();
  slots_[at] = s;
}

} // namespace vorn::solver

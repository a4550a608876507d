#include "solver/Content_index.hpp"

namespace vorn::solver {

std::uint64_t content_index::hash(std::span<const std::int32_t> content) {
  std::uint64_t h = content.size();
  for (std::int32_t x : content)
    h = (h ^ static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull;
  // The table places a content by the low bits: mix the high bits down.
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

void content_index::insert(std::uint32_t vertex, std::uint64_t h) {
  // At most three quarters full: probes stay short.
  if ((count_ + 1) * 4 > slots_.size() * 3)
    grow();
  place({vertex, static_cast<std::uint32_t>(h)});
  ++count_;
}

void content_index::place(slot s) {
  std::size_t at = s.hash & mask();
  while (slots_[at].vertex != empty)
    at = (at + 1) & mask();
  slots_[at] = s;
}

void content_index::grow() {
  constexpr std::size_t fewest_slots = 16;
  std::vector<slot> old = std::move(slots_);
  slots_.assign(std::max(fewest_slots, old.size() * 2), slot{});
  for (const slot& s : old)
    if (s.vertex != empty)
      place(s);
}

} // namespace vorn::solver

#include "solver/Content_index.hpp"

namespace vorn::solver {

std::uint64_t content_index::hash(std::span<const std::int32_t> content) {
  std::uint64_t h = content.size();
  for (std::int32_t x : content)
    h = (h ^ static_cast<std::uint32_t>(x)) * 0x9E3779B97F4A7C15ull;
  // The hash table takes the hash modulo its size: mix the high bits down.
  h ^= h >> 32;
  h *= 0xD6E8FEB86659FD93ull;
  return h ^ (h >> 32);
}

} // namespace vorn::solver

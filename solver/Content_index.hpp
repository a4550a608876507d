#pragma once
// Finds a vertex by its content (a sorted list of numbers: a prestate's
// formulas, a state's atoms). The vertices keep their content; the index
// keeps only their numbers with part of the hashes of their contents, and
// compares contents only on equal hashes. A lookup copies no key and allocates
// nothing: a successor obligation is looked up in place, once per
// obligation of every state, which is the square of the depth on a deep
// nesting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn::solver {

class content_index {
public:
  static std::uint64_t hash(std::span<const std::int32_t> content);

  // The vertex whose content, as `content_of(vertex)` gives it, equals
  // `content` (whose hash is `h`).
  template <class ContentOf>
  std::optional<std::uint32_t> find(std::span<const std::int32_t> content,
                                    std::uint64_t h,
                                    const ContentOf& content_of) const {
    if (slots_.empty())
      return std::nullopt;
    const auto short_hash = static_cast<std::uint32_t>(h);
    for (std::size_t at = short_hash & mask();; at = (at + 1) & mask()) {
      const slot& s = slots_[at];
      if (s.vertex == empty)
        return std::nullopt;
      if (s.hash != short_hash)
        continue;
      const std::span<const std::int32_t> held = content_of(s.vertex);
      if (std::equal(held.begin(), held.end(), content.begin(), content.end()))
        return s.vertex;
    }
  }

  // Adds a vertex not in the index yet, whose content has hash `h`.
  void insert(std::uint32_t vertex, std::uint64_t h);

private:
  // Open addressing over one array of 8-byte slots, probed in line: a
  // search holds millions of vertices, and a node per entry with its
  // bucket cost 40 bytes and a pointer to follow per lookup. The slot
  // keeps 32 bits of the hash, which place it and sort out nearly every
  // other content before one is compared.
  static constexpr std::uint32_t empty = UINT32_MAX;
  struct slot {
    std::uint32_t vertex = empty;
    std::uint32_t hash = 0;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  void place(slot s);
  void grow();

  std::vector<slot> slots_; // a power of two of them, or none
  std::size_t count_ = 0;
};

} // namespace vorn::solver

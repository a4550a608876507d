#pragma once
// Finds a vertex by its content (a sorted list of numbers: a prestate's
// formulas, a state's atoms). The vertices keep their content; the index
// keeps only their numbers with the hashes of their contents, in one
// open-addressing table, and compares contents only on equal hashes. A
// lookup allocates nothing: a successor obligation is looked up in place,
// once per obligation of every state, which is the square of the depth on
// a deep nesting.

#include <cstddef>
#include <cstdint>
#include <limits>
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
    for (std::size_t at = h & mask();; at = (at + 1) & mask()) {
      const slot& s = slots_[at];
      if (s.vertex == empty)
        return std::nullopt;
      if (s.hash == h && equal(content_of(s.vertex), content))
        return s.vertex;
    }
  }

  // Adds a vertex not in the index yet, whose content has hash `h`.
  void insert(std::uint32_t vertex, std::uint64_t h);

private:
  static constexpr std::uint32_t empty = std::numeric_limits<std::uint32_t>::max();
  struct slot {
    std::uint64_t hash = 0;
    std::uint32_t vertex = empty;
  };

  std::size_t mask() const { return slots_.size() - 1; }
  // A loop, not memcmp: most contents are a few numbers long, shorter than
  // the call.
  static bool equal(std::span<const std::int32_t> a,
                    std::span<const std::int32_t> b) {
    if (a.size() != b.size())
      return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i])
        return false;
    return true;
  }
  void place(const slot& s);

  std::vector<slot> slots_; // a power of two of them, at most half full
  std::size_t used_ = 0;
};

} // namespace vorn::solver

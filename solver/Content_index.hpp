#pragma once
// Finds a vertex by its content (a sorted list of numbers: a prestate's
// formulas, a state's atoms). The vertices keep their content; the index
// keeps only their numbers with the hashes of their contents, and compares
// contents only on equal hashes. A lookup copies no key and allocates
// nothing: a successor obligation is looked up in place, once per
// obligation of every state, which is the square of the depth on a deep
// nesting.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_set>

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
    auto it = entries_.find(probe<ContentOf>{content, h, content_of});
    if (it == entries_.end())
      return std::nullopt;
    return it->vertex;
  }

  // Adds a vertex not in the index yet, whose content has hash `h`.
  void insert(std::uint32_t vertex, std::uint64_t h) {
    entries_.insert({vertex, h});
  }

private:
  struct entry {
    std::uint32_t vertex;
    std::uint64_t hash;
  };
  // A content being looked up, compared with an entry through the content
  // of the entry's vertex.
  template <class ContentOf> struct probe {
    std::span<const std::int32_t> content;
    std::uint64_t hash;
    const ContentOf& content_of;
  };

  struct by_hash {
    using is_transparent = void;
    std::size_t operator()(const entry& e) const noexcept {
      return static_cast<std::size_t>(e.hash);
    }
    template <class C>
    std::size_t operator()(const probe<C>& p) const noexcept {
      return static_cast<std::size_t>(p.hash);
    }
  };
  struct same_content {
    using is_transparent = void;
    bool operator()(const entry& a, const entry& b) const {
      return a.vertex == b.vertex;
    }
    template <class C>
    bool operator()(const probe<C>& p, const entry& e) const {
      const std::span<const std::int32_t> held = p.content_of(e.vertex);
      return p.hash == e.hash && std::equal(held.begin(), held.end(),
                                            p.content.begin(), p.content.end());
    }
    template <class C>
    bool operator()(const entry& e, const probe<C>& p) const {
      return (*this)(p, e);
    }
  };

  std::unordered_set<entry, by_hash, same_content> entries_;
};

} // namespace vorn::solver

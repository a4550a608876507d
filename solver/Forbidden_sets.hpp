#pragma once
// Atom sets (of positive numbers) that no state may hold all of (a state found dead forbids its
// atoms, or the next-time atoms that demanded a dead prestate), kept in a
// prefix tree over their sorted atoms: whether a state holds all atoms of
// one of them takes a walk through the prefixes that the state holds, not
// a look at every set. A search that learns a fact per dead state meets
// only a few of them again; the rest would cost the SAT solver a look in
// every search (see Expansion_solver).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::solver {

class forbidden_sets {
public:
  forbidden_sets() : nodes_(1) {}

  // Adds a sorted atom set.
  void add(const std::vector<int>& atoms);

  // A stored set all of whose atoms are among the sorted `atoms`.
  std::optional<std::vector<int>> within(const std::vector<int>& atoms);

  // The same, taken for use: `taken_before` says whether it was taken by an
  // earlier call (each set is put to use once).
  struct taken_set {
    std::vector<int> atoms;
    bool taken_before = false;
  };
  std::optional<taken_set> take_within(const std::vector<int>& atoms);

private:
  static constexpr std::uint32_t none = UINT32_MAX;
  struct trie_node {
    int atom = 0;
    std::uint32_t parent = none;
    std::uint32_t first_child = none;
    std::uint32_t next_sibling = none;
    bool ends_set = false;
    bool taken = false;
  };

  void cover(const std::vector<int>& atoms);
  std::uint32_t child(std::uint32_t parent, int atom);
  std::vector<int> set_ending_at(std::uint32_t node) const;
  // The node that ends a stored set within `atoms`, if any.
  std::optional<std::uint32_t> end_within(const std::vector<int>& atoms);

  std::vector<trie_node> nodes_; // the first is the root, the empty prefix
  std::vector<char> in_query_;   // per atom, during within
  std::vector<std::uint32_t> todo_;
};

} // namespace vorn::solver

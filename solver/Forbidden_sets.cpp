/*
 * Keeps sorted atom sets as paths from node 0 of a prefix tree and finds one that lies inside a
 * given sorted list. Adding walks or makes a path and flags its last node. A query marks its
 * atoms, descends through marked children only, and rebuilds the set at a flagged node from the
 * parent links.
 */
#include "solver/Forbidden_sets.hpp"

#include <algorithm>

namespace vorn::solver {

// The child of `parent` for `atom`, made when missing.
std::uint32_t forbidden_sets::child(std::uint32_t parent, int atom) {
  for (std::uint32_t c = nodes_[parent].first_child; c != none;
       c = nodes_[c].next_sibling)
    if (nodes_[c].atom == atom)
      return c;
  const auto c = static_cast<std::uint32_t>(nodes_.size());
  trie_node n;
  n.atom = atom;
  n.parent = parent;
  n.next_sibling = nodes_[parent].first_child;
  nodes_.push_back(n);
  nodes_[parent].first_child = c;
  return c;
}

// Every atom stored or asked about has its mark.
void forbidden_sets::cover(const std::vector<int>& atoms) {
  if (!atoms.empty() &&
      in_query_.size() <= static_cast<std::size_t>(atoms.back()))
    in_query_.resize(static_cast<std::size_t>(atoms.back()) + 1, 0);
}

void forbidden_sets::add(const std::vector<int>& atoms) {
  cover(atoms);
  std::uint32_t at = 0;
  for (int a : atoms) {
    // Only a stored prefix is noticed: with {2} stored, {2, 5} is dropped here, but {1, 2} is
    // still added, since its path starts at 1.
    if (nodes_[at].ends_set)
      return; // a subset is stored already
    at = child(at, a);
  }
  nodes_[at].ends_set = true;
}

std::vector<int> forbidden_sets::set_ending_at(std::uint32_t node) const {
  std::vector<int> atoms;
  for (; node != 0; node = nodes_[node].parent)
    atoms.push_back(nodes_[node].atom);
  std::reverse(atoms.begin(), atoms.end());
  return atoms;
}

std::optional<std::uint32_t>
forbidden_sets::end_within(const std::vector<int>& atoms) {
  cover(atoms);
  for (int a : atoms)
    in_query_[static_cast<std::size_t>(a)] = 1;
  std::optional<std::uint32_t> found;
  todo_.assign(1, 0);
  while (!todo_.empty() && !found) {
    const std::uint32_t at = todo_.back();
    todo_.pop_back();
    if (nodes_[at].ends_set) {
      found = at;
      break;
    }
    for (std::uint32_t c = nodes_[at].first_child; c != none;
         c = nodes_[c].next_sibling)
      if (in_query_[static_cast<std::size_t>(nodes_[c].atom)])
        todo_.push_back(c);
  }
  // The marks go back to 0 on a hit as on a miss, or the next query would follow atoms it does not
  // hold.
  for (int a : atoms)
    in_query_[static_cast<std::size_t>(a)] = 0;
  return found;
}

std::optional<std::vector<int>>
forbidden_sets::within(const std::vector<int>& atoms) {
  const std::optional<std::uint32_t> end = end_within(atoms);
  if (!end)
    return std::nullopt;
  return set_ending_at(*end);
}

std::optional<forbidden_sets::taken_set>
forbidden_sets::take_within(const std::vector<int>& atoms) {
  const std::optional<std::uint32_t> end = end_within(atoms);
  if (!end)
    return std::nullopt;
  // The old flag is copied before it is set, so the first take reports false and later ones true.
  taken_set out{set_ending_at(*end), nodes_[*end].taken};
  nodes_[*end].taken = true;
  return out;
}

} // namespace vorn::solver

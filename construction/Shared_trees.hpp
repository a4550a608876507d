#pragma once
// Formula set trees made by the set insertion, each distinct tree once: a
// node is made only when no node with the same subtrees and member exists,
// so two trees are equal exactly when they are the same node. A
// decomposition meets the same sets again and again along its branches;
// here they are one number each, told apart and compared at little cost,
// and turned into formula sets only when wanted.

#include "formula/Formula.hpp"

#include <cstdint>
#include <vector>

namespace vorn::construction {

class shared_trees {
public:
  using tree = std::uint32_t; // 0 is the empty tree

  shared_trees();

  // Forgets every tree, keeping the room of the arrays for the next
  // decomposition (unless the last one was far larger than usual).
  void clear();

  // The insertion of the formula sets, shapes included.
  tree insert(tree t, formula x);
  // For to-do sets, whose members alone matter: trees made by these two are
  // not shared, and cost less to make. Only contains and smallest may be
  // asked of them.
  tree insert_todo(tree t, formula x);
  tree remove_min_todo(tree t);
  bool contains(tree t, formula x) const;
  formula smallest(tree t) const;

  // The tree comparison of formula sets.
  int compare(tree a, tree b) const;
  // Whether the members' texts, in ascending order, are the same one by
  // one (texts as numbered by the printer).
  bool same_texts(tree a, tree b) const;
  // A number that depends on the members' texts in order, not the shape.
  std::uint64_t text_hash(tree t) const { return nodes_[t].hash; }

  // The formula set with this very shape. Subtrees already turned are
  // shared.
  formula_set to_set(tree t);

private:
  struct node {
    tree left, right;
    std::uint32_t height, size;
    std::uint32_t text; // the member's text number
    formula elem;
    std::uint64_t hash; // of the texts in order, see text_hash
    std::uint64_t power; // the hash base to the power size
  };
  template <bool Shared> tree make(tree l, formula v, tree r);
  template <bool Shared> tree rebalance(tree l, formula v, tree r);
  template <bool Shared> tree insert_as(tree t, formula x);
  void grow_index();

  std::vector<node> nodes_;
  // Open addressing over (left, member, right). A slot holds the whole key
  // (the member by its formula number, unique within the formulas of one
  // factory, which one decomposition never leaves), so that finding a node
  // reads no other node.
  struct slot {
    tree left, right;
    std::uint32_t member;
    tree t; // 0 for a free slot
  };
  std::vector<slot> index_;
  // The insertions done most recently, by a hash of (tree, member): the
  // branches of a decomposition insert the same member into the same
  // shared tree again and again, and a hit here spares the whole path of
  // node look-ups in the index, each a cache miss in a large one.
  // An entry counts only in the decomposition that wrote it, told by its
  // number, so that clearing them costs nothing.
  struct insertion {
    tree into;
    std::uint32_t member;
    tree result;
    std::uint32_t decomposition; // 0 for an entry never written
  };
  std::vector<insertion> recent_insertions_;
  std::uint32_t decomposition_ = 1;
  std::size_t shared_count_ = 0;
  std::vector<formula_set> sets_; // to_set's results by tree, once made
};

} // namespace vorn::construction

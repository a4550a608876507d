#pragma once
// The owner of every formula of one decision: the formula nodes, their
// cached texts, the numbers of their web texts, and the nodes of the formula
// sets built on them. Destroying it gives all of that back at once, so
// nothing that holds its formulas or formula sets may outlive it.
//
// One factory is used by one thread at a time; factories on other threads
// are independent of it.

#include "formula/Formula.hpp"
#include "formula/Order_labels.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace vorn {

class formula_factory {
public:
  formula_factory();
  formula_factory(const formula_factory&) = delete;
  formula_factory& operator=(const formula_factory&) = delete;
  ~formula_factory();

  formula top();
  formula prop(std::string_view name);

  // A small dense number for the web text of a formula; equal texts get
  // equal numbers. The text must live as long as the factory (it is a
  // node's cache).
  std::uint32_t text_id(const std::string& text);
  // How many formulas have asked text_id for this number so far: 1 when no
  // other formula prints the same (the usual case).
  std::uint32_t formulas_with_text(std::uint32_t id) const;
  // Number of formulas made so far.
  std::size_t size() const { return nodes_.size(); }

private:
  friend class formula;
  formula intern(formula_node&& n);

  struct node_hash {
    std::size_t operator()(const formula_node* n) const { return n->hash; }
  };
  struct node_equal {
    bool operator()(const formula_node* x, const formula_node* y) const;
  };

  // Declared first, destroyed last: formula nodes hold no formula sets, but
  // the sets of whoever outlives this factory would give their nodes back.
  node_pool set_nodes_;
  std::deque<formula_node> nodes_;
  std::unordered_set<const formula_node*, node_hash, node_equal> index_;
  order_labels order_;
  std::unordered_map<std::string_view, std::uint32_t> text_ids_;
  std::vector<std::uint32_t> text_counts_;
};

} // namespace vorn

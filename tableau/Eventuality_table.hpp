#pragma once
// For each eventuality (an until, or a negated always: a formula that
// promises something will eventually hold), the states that held it.

#include "formula/Formula.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace vorn {

// Formulas equal in the formula order are one interned node, so the table
// hashes nodes. It also groups the eventualities that print the same.
struct eventuality_table {
  struct node_hash {
    std::size_t operator()(formula f) const { return f.id(); }
  };
  std::unordered_map<formula, std::vector<vertex_id>, node_hash> entries;
  std::unordered_map<std::uint32_t, std::vector<formula>> by_text;

  // Records that state s holds f, in the order recorded.
  void add(formula f, vertex_id s);
  // Every recorded eventuality with the same text as f, in first-added order.
  const std::vector<formula>& same_text(formula f) const;
  void clear() {
    entries.clear();
    by_text.clear();
  }
};

} // namespace vorn

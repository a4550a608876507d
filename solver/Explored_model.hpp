#pragma once
// What a satisfiable fast decision hands to model construction: the part of
// its explored graph that is sure to survive and is reachable from a sure
// state of the initial prestate. Its vertices pair a prestate with one of
// its states, because one state (an atom set) may serve prestates whose
// propositions differ.

#include "solver/Successor_obligations.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vorn::solver {

struct explored_vertex {
  std::size_t prestate = 0;           // numbers of the search, for names
  std::size_t state = 0;
  // The prestate's formulas (nodes), as explored_model::formula_sets[formulas].
  std::uint32_t formulas = 0;
  std::vector<std::int32_t> nexts;    // the state's next-time nodes
  std::vector<std::int32_t> pending;  // eventualities it postpones
  // Propositions (closure numbers) true in an assignment that satisfies the
  // prestate's formulas with no next-time atom beyond the state's.
  std::vector<std::uint32_t> true_propositions;
  // One per successor obligation of the state: the obligation (the formulas
  // of its prestate, each demanded by a next-time node of the state), and
  // the vertices of the sure states of its prestate.
  struct successor {
    std::size_t prestate = 0;
    std::uint32_t formulas = 0; // as the vertex's
    std::vector<std::int32_t> demanded_by;
    std::vector<std::size_t> vertices;
  };
  std::vector<successor> successors;
};

// The first vertex is the initial one. The formulas of a prestate are kept
// once, however many vertices and obligations have them: a model may have
// millions of vertices, each the successor of another.
struct explored_model {
  std::vector<explored_vertex> vertices;
  std::vector<std::vector<std::int32_t>> formula_sets;

  std::span<const std::int32_t> formulas(const explored_vertex& v) const {
    return formula_sets[v.formulas];
  }
  obligation_ref demand(const explored_vertex::successor& s) const {
    return {formula_sets[s.formulas], s.demanded_by};
  }
};

} // namespace vorn::solver

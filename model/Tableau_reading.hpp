#pragma once
// Reads the final tableau of a finished decision, for model construction.

#include "decision/Decision.hpp"
#include "model/Final_tableau.hpp"

#include <cstdint>
#include <vector>

namespace vorn::model {

struct exact_tableau {
  final_tableau tableau;
  // The move vector lists that the tableau's successors point into (a list
  // keeps its elements in place when this one grows or is moved).
  std::vector<std::vector<std::uint64_t>> vector_lists;
};

// The part of the final tableau of the decision of input that a model
// needs: the first surviving state of the initial prestate, the one initial
// state, and the states reachable from it. A decision whose initial
// prestate kept no state gives a tableau without initial states. Each state
// has the moves its next-time formulas need (Move_scheme.hpp), not the
// tableau's: a move vector goes to the successor prestate of the tableau's
// vector that enforces and chooses the same formulas. The tableau views the
// eventuality lists of the decision: it must not outlive decided.
exact_tableau read_final_tableau(const vorn::decision::result& decided,
                                 const formula_set& input);

} // namespace vorn::model

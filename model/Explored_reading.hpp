#pragma once
// A final tableau from the sure part of a fast decision, so that models of
// both engines are built, shrunk and checked the same way.
//
// Each vertex (a prestate with one of its states) becomes a tableau state
// whose moves are those its next-time formulas need (Move_scheme.hpp). A
// move vector goes to a successor obligation that holds the bodies of what
// it enforces and chooses, which the one-step rule guarantees to exist.

#include "model/Final_tableau.hpp"
#include "solver/Closure.hpp"
#include "solver/Explored_model.hpp"

#include <cstdint>
#include <vector>

namespace vorn::model {

struct explored_tableau {
  final_tableau tableau;
  // The lists that the tableau's views point into (a list keeps its
  // elements in place when this one grows or is moved).
  std::vector<std::vector<std::uint64_t>> vector_lists;
  std::vector<std::vector<formula>> eventuality_lists;
};

// Makes formula values: runs on the thread that owns them. Throws
// construction_error (Model_builder.hpp) when a state would have too many
// move vectors or a move vector no successor.
explored_tableau read_explored_tableau(const solver::explored_model& sure,
                                       const solver::closure& c,
                                       const formula_set& input);

} // namespace vorn::model

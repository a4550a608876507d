#pragma once
// What model construction reads of a decided formula: the states that
// survived elimination, and for each of them the successor prestates of its
// move vectors with the surviving states of each. The engine's store fills
// it (see Tableau_reading.hpp); tests may write one by hand. The long lists
// are views of the engine's own (a state may have millions of move
// vectors), which must outlive the tableau.

#include "formula/Formula.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vorn::model {

// One successor prestate of a state.
struct tableau_successor {
  // The prestate's number, from 0: successors with the same number have the
  // same states.
  std::size_t prestate = 0;
  // The move vectors that lead to it, as numbers in the mixed radix of the
  // state's moves (the first agent's move most significant), ascending: a
  // view.
  std::span<const std::uint64_t> vectors;
  // Its states that survived, as indices into final_tableau::states; never
  // empty in a final tableau.
  std::vector<std::size_t> states;
};

struct tableau_state {
  std::string name;
  // Its formulas; model construction reads the propositions among them and
  // the goals of its eventualities.
  formula_set formulae;
  // Its members that are eventualities (untils and negated always
  // formulas), as the engine listed them: a view.
  std::span<const formula> eventualities;
  // The number of moves of each agent (of final_tableau::agents), each at
  // least 1.
  std::vector<std::uint64_t> moves;
  // Together their vectors are all the state's move vectors (the product
  // of its moves), each once.
  std::vector<tableau_successor> successors;
};

struct final_tableau {
  std::vector<agent> agents; // every agent of the input, ascending
  formula_set input;         // the formulas decided
  std::vector<tableau_state> states;
  // Surviving states of the initial prestate: the model starts at the first.
  std::vector<std::size_t> initial;
};

} // namespace vorn::model

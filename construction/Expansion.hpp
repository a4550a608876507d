#pragma once
// Decomposition of a prestate's formulas into fully expanded sets.

#include "construction/Shared_trees.hpp"
#include "control/Stop_check.hpp"
#include "formula/Formula.hpp"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vorn::construction {

// The fully expanded sets of F, ascending by tree comparison, equal trees
// once.
std::vector<formula_set> fully_expanded_sets(const formula_set& F,
                                             const agent_set& run_agents);

// The same sets, with a look at each set's members on the way: putting the
// sets in order walks every set once, and visit(k, set, members) is called
// during that walk for the k-th set made (members ascending), so that the
// caller need not walk the sets again. made[i] is the k of sets[i].
struct ordered_expansion {
  std::vector<formula_set> sets;
  std::vector<std::size_t> made;
};
using set_visitor = std::function<void(
    std::size_t k, const formula_set& set, std::span<const formula> members)>;

// Tables that expansions of one decision reuse from call to call: ranks by
// formula number, which call wrote each rank, and the shared trees' room.
struct expansion_scratch {
  std::vector<std::uint32_t> rank_of_id, call_of_id;
  std::uint32_t call = 0;
  shared_trees trees; // emptied by each expansion that uses it
};

// Polls stop once per step of the decomposition.
ordered_expansion expand(const formula_set& F, const agent_set& run_agents,
                         const set_visitor& visit, expansion_scratch& scratch,
                         const stop_check& stop);
ordered_expansion expand(const formula_set& F, const agent_set& run_agents,
                         const set_visitor& visit);

// The fully expanded sets that the construction needs, as expand gives
// them, except that of the sets whose members have the same texts (which
// lead to one state, made from the first of them) the least may come alone.
ordered_expansion expand_for_states(const formula_set& F,
                                    const agent_set& run_agents,
                                    const set_visitor& visit,
                                    expansion_scratch& scratch,
                                    const stop_check& stop);

// The placement rule: primitive formulas to the done set, others to do.
std::pair<formula_set, formula_set> place_formula(formula f, formula_set done,
                                                  formula_set todo,
                                                  const agent_set& run_agents);
std::pair<formula_set, formula_set> place_formulas(formula f1, formula f2,
                                                   formula_set done,
                                                   formula_set todo,
                                                   const agent_set& run_agents);

} // namespace vorn::construction

#pragma once
// The two steps that grow the pre-tableau: the states of prestates and the
// prestates of states, each vertex found in the store or made there.

#include "construction/Expansion.hpp"
#include "construction/Successors.hpp"
#include "formula/Formula.hpp"
#include "tableau/Store.hpp"

#include <utility>
#include <vector>

namespace vorn::construction {

// The vertex of the set, and whether it was made now.
std::pair<vertex_id, bool> find_or_make_state(store& run, const formula_set& F,
                                              const agent_set& run_agents);
std::pair<vertex_id, bool> find_or_make_prestate(store& run,
                                                 const formula_set& F);

// The tables that the steps of one construction reuse.
struct construction_scratch {
  expansion_scratch expansion;
  successor_scratch successors;
};

// One expansion step each; they return the vertices they created, the most
// recently created first. Both poll the store's stop request.
std::vector<vertex_id>
states_of_prestates(store& run, const std::vector<vertex_id>& prestates,
                    const agent_set& run_agents,
                    construction_scratch& scratch);
std::vector<vertex_id> prestates_of_states(store& run,
                                           const std::vector<vertex_id>& states,
                                           const agent_set& run_agents,
                                           construction_scratch& scratch);

} // namespace vorn::construction

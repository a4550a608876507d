#pragma once
// The two steps that grow the pre-tableau: the states of prestates and the
// prestates of states, each vertex found in the store or made there.

#include "formula/Formula.hpp"
#include "tableau/Store.hpp"

#include <utility>
#include <vector>

namespace vorn::Construction {

// The vertex of the set, and whether it was made now.
std::pair<vertex_id, bool> get_or_create_state(store& run,
                                               const formula_set& F,
                                               const agent_set& sigma);
std::pair<vertex_id, bool> get_or_create_prestate(store& run,
                                                  const formula_set& F);

// One expansion step each; they return the vertices they created, the most
// recently created first.
std::vector<vertex_id> cons_from_pre(store& run,
                                     const std::vector<vertex_id>& prestates,
                                     const agent_set& sigma);
std::vector<vertex_id> cons_from_states(store& run,
                                        const std::vector<vertex_id>& states,
                                        const agent_set& sigma);

} // namespace vorn::Construction

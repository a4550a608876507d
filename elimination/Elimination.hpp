#pragma once
// Pruning of the constructed graph: prestates are bypassed, then states that
// lack a successor for some move vector (E2) or cannot realise one of their
// eventualities (E3) are deleted until nothing changes.

#include "formula/Formula.hpp"
#include "tableau/Global.hpp"

#include <utility>
#include <vector>

namespace vorn::Elimination {

void link_state_to_state();
void prestate_elimination();

void remove_state(vertex_id s);
bool is_complet_succ(vertex_id s);
void elimination_rule_E2();

// Fills the eventuality table; returns every eventuality met.
formula_set get_all_eventualities();
// The recorded states that do not realise the eventuality.
std::vector<vertex_id> get_not_realising_states(formula xi);
void elimination_rule_E3();
void cycle_elim_E3_E2();

} // namespace vorn::Elimination

#pragma once
// Rule E2: a state that lacks a successor for some move vector is removed.

#include "tableau/Store.hpp"

namespace vorn::Elimination {

void remove_state(store& run, vertex_id s);
bool is_complet_succ(const store& run, vertex_id s);
void elimination_rule_E2(store& run);

} // namespace vorn::Elimination

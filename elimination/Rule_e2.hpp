#pragma once
// Rule E2: a state that lacks a successor for some move vector is removed.

#include "tableau/Store.hpp"

namespace vorn::Elimination {

void remove_state(store& run, vertex_id s);
bool has_complete_successors(const store& run, vertex_id s);
void apply_rule_e2(store& run);

} // namespace vorn::Elimination

#pragma once
// Rule E2: a state that lacks a successor for some move vector is removed.

#include "elimination/Removal.hpp"
#include "tableau/Store.hpp"

namespace vorn::elimination {

void remove_state(store& run, vertex_id s);
bool has_complete_successors(const store& run, vertex_id s);
// Tells the listener, when there is one, why each state goes.
void apply_rule_e2(store& run, removal_listener* listener = nullptr);
// Why rule E2 removes s: its clash when it is inconsistent, else its first
// move vector without a successor (s must lack one).
removal rule_e2_removal(const store& run, vertex_id s);

} // namespace vorn::elimination

#pragma once
// Rule E3: a state that cannot realise one of its eventualities is removed.

#include "elimination/Removal.hpp"
#include "formula/Formula.hpp"
#include "tableau/Store.hpp"

#include <vector>

namespace vorn::elimination {

// What an eventuality waits for: g of an until, ~f of a negated always.
formula awaited(formula xi);

// Fills the eventuality table; returns every eventuality met.
formula_set record_eventualities(store& run);
// The recorded states that do not realise the eventuality.
std::vector<vertex_id> states_not_realising(const store& run, formula xi);
// Tells the listener, when there is one, which eventuality each state
// cannot realise.
void apply_rule_e3(store& run, removal_listener* listener = nullptr);

} // namespace vorn::elimination

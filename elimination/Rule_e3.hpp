#pragma once
// Rule E3: a state that cannot realise one of its eventualities is removed.

#include "formula/Formula.hpp"
#include "tableau/Store.hpp"

#include <vector>

namespace vorn::Elimination {

// Fills the eventuality table; returns every eventuality met.
formula_set get_all_eventualities(store& run);
// The recorded states that do not realise the eventuality.
std::vector<vertex_id> get_not_realising_states(const store& run, formula xi);
void elimination_rule_E3(store& run);

} // namespace vorn::Elimination

#pragma once
// Rule E3: a state that cannot realise one of its eventualities is removed.

#include "formula/Formula.hpp"
#include "tableau/Store.hpp"

#include <vector>

namespace vorn::Elimination {

// Fills the eventuality table; returns every eventuality met.
formula_set record_eventualities(store& run);
// The recorded states that do not realise the eventuality.
std::vector<vertex_id> states_not_realising(const store& run, formula xi);
void apply_rule_e3(store& run);

} // namespace vorn::Elimination

#pragma once
// Prestate elimination: every prestate of the tableau is bypassed, its
// incoming edges led on to its successors, then removed.

#include "tableau/Store.hpp"

namespace vorn::Elimination {

void link_state_to_state(store& run);
void prestate_elimination(store& run);

} // namespace vorn::Elimination

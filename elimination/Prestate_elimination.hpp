#pragma once
// Prestate elimination: every prestate of the tableau is bypassed, its
// incoming edges led on to its successors, then removed.

#include "tableau/Store.hpp"

namespace vorn::Elimination {

void link_states_past_prestates(store& run);
void eliminate_prestates(store& run);

} // namespace vorn::Elimination

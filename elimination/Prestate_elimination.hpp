#pragma once
// Prestate elimination: every prestate of the tableau is bypassed, its
// incoming edges led on to its successors, then removed.

#include "elimination/Removal.hpp"
#include "tableau/Store.hpp"

namespace vorn::elimination {

void link_states_past_prestates(store& run);
// Tells the listener, when there is one, of every prestate it removes.
void eliminate_prestates(store& run, removal_listener* listener = nullptr);

} // namespace vorn::elimination

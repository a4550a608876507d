#pragma once
// Prestate elimination: every prestate of the tableau is bypassed, its
// incoming edges led on to its successors, and leaves the tableau.

#include "elimination/Removal.hpp"
#include "tableau/Store.hpp"

namespace vorn::elimination {

// Tells the listener, when there is one, of every prestate it removes. The
// edges from states past a prestate are not written out: the tableau reads
// them through the prestate it keeps aside (see tableau_graph).
void eliminate_prestates(store& run, removal_listener* listener = nullptr);

} // namespace vorn::elimination

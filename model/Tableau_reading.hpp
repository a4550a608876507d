#pragma once
// Reads the final tableau of a finished decision, for model construction.

#include "decision/Decision.hpp"
#include "model/Final_tableau.hpp"

namespace vorn::model {

// The part of the final tableau of the decision of input that a model
// needs: the first surviving state of the initial prestate, the one initial
// state, and the states reachable from it. A decision whose initial
// prestate kept no state gives a tableau without initial states. The
// tableau views the eventuality lists and edge labels of the decision: it
// must not outlive decided.
final_tableau read_final_tableau(const Decision::result& decided,
                                 const formula_set& input);

} // namespace vorn::model

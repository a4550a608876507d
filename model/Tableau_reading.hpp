#pragma once
// Reads the final tableau of a finished decision, for model construction.

#include "decision/Decision.hpp"
#include "model/Final_tableau.hpp"

namespace vorn::model {

// The final tableau of the decision of input. A decision whose initial
// prestate kept no state gives a tableau without initial states.
final_tableau read_final_tableau(const Decision::result& decided,
                                 const formula_set& input);

} // namespace vorn::model

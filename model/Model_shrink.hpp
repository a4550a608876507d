#pragma once
// Making a game model smaller without changing what any formula says at its
// initial state.

#include "model/Game_model.hpp"

namespace vorn::model {

// Drops the states that cannot be reached from the initial state, then
// merges the states that agree on their propositions and their moves and
// whose move vectors lead, vector by vector, to merged states (partition
// refinement). Each merged state keeps the name of its first member. The
// states of the result are numbered in breadth-first order from the initial
// state, which is state 0. The states are moved out of m, not copied (a
// state may have millions of move vectors).
game_model shrink(game_model m);

} // namespace vorn::model

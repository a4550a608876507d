#pragma once
// A game model for a satisfiable formula, built from its final tableau.
//
// Model states are pairs (tableau state s, eventuality i pursued at s). The
// eventualities of the tableau are taken in a fixed cyclic order; at (s, i),
// e_i is the first eventuality at or after i in that order that s holds
// without fulfilling it (none when there is no such one). Each move vector
// of s has for candidates the surviving states of its successor prestate.
// When that prestate carries e_i, the vector goes to a candidate of lowest
// rank for e_i, which is below the rank of s, and keeps pursuing e_i;
// otherwise it goes to the first candidate and pursues the next eventuality
// after e_i. The rank of a state for an eventuality is the round of the
// least fixpoint in which the state is found to realise it: 0 where it is
// fulfilled, else one more than the largest, over the successor prestates
// that carry it, of the lowest rank among their states.
//
// So along every path the pursued eventuality is either realised within as
// many steps as its rank or passed on, and every eventuality a state holds
// gets its turn: the coalition's enforcing moves realise it.

#include "model/Final_tableau.hpp"
#include "model/Game_model.hpp"

#include <stdexcept>

namespace vorn::model {

// A final tableau from which no model can be built this way: a state holds
// an eventuality that no choice of successors realises. The message names
// the state and the eventuality.
struct construction_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The formula whose presence fulfils an eventuality at once: the goal of an
// until, the negated body of a negated always.
formula goal_of(formula eventuality);

// The model, not yet shrunk (see Model_shrink.hpp); its states are named
// after their tableau states, "S3.1" for S3 pursuing eventuality 1, "S3"
// when S3 has nothing to pursue. The tableau must have an initial state.
game_model build_model(const final_tableau& t);

} // namespace vorn::model

#pragma once
// Which explored states can be part of a model, as far as the explored graph
// tells: the greatest set of states in which every state has, for each of
// its successor obligations, a state of that prestate in the set (no move
// of the agents is left without a successor), and realises every
// eventuality it postpones inside the set. Realising is a least fixpoint:
// a state realises an eventuality when it does not postpone it, or when
// every one of its obligations that pursues it (that the eventuality's
// next-time formula demands part of) has a state in the set that realises
// it.
//
// A prestate that is not exhausted may still have states that nobody has
// found. Counted optimistically, each such prestate holds a perfect unseen
// state, and the result contains every state of a model: a state outside it
// is dead for good. Counted pessimistically, only found states count, and
// the result is a closed part of a model: a state inside it is alive for
// good.

#include "solver/Search_graph.hpp"

#include <vector>

namespace vorn::solver {

enum class unexplored { optimistic, pessimistic };

// Narrows `alive` (one flag per state) to the greatest such set inside it.
// Returns the number of passes over the eventualities.
std::size_t narrow_to_survivors(const closure& c, const search_graph& g,
                                unexplored mode, std::vector<char>& alive);

} // namespace vorn::solver

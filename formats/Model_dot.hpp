#pragma once
// Graphviz pictures of game models.

#include "model/Game_model.hpp"

#include <string>
#include <string_view>

namespace vorn::formats {

// A digraph named `name`: each state labelled with its number, its name and
// its true propositions, the initial state bold and filled; one edge per
// state and successor, labelled with the move vectors that lead there, e.g.
// "(0,1)(1,1)", and unlabelled when every vector of the state leads there.
std::string dot_of_model(const model::game_model& m, std::string_view name);

} // namespace vorn::formats

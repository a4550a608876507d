#pragma once
// The JSON file format of game models:
//
//   {"agents": [1, 2],
//    "propositions": ["p", "q"],
//    "initial": 0,
//    "states": [
//     {"name": "S1.0", "true": ["p"], "moves": [2, 1], "next": [1, 0]},
//     ...]}
//
// agents ascend; true lists the propositions that hold in the state (the
// others are false there); moves[i] is the number of moves of agents[i];
// next gives the successor of every move vector as an index into states,
// the first agent's move most significant (see Game_model.hpp). name is
// free text.

#include "model/Game_model.hpp"

#include <string>
#include <string_view>

namespace vorn::model {

// Reads and validates a model. Throws model_error naming the place: the
// line and column where the JSON does not parse, or the path of the value
// that breaks the format ("states[3].next[1]: ...").
game_model read_model_json(std::string_view text);

// The model in the format above, one state a line.
std::string write_model_json(const game_model& m);

} // namespace vorn::model

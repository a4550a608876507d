#pragma once
// A finite concurrent game model: states with the propositions true there,
// for each state and agent a number of moves, and for each move vector of a
// state exactly one successor.
//
// The successors of a state are listed by move vector, the first agent's
// move most significant: with moves m1, ..., mk, the vector (x1, ..., xk)
// sits at index (...((x1*m2 + x2)*m3 + x3)...)*mk + xk, so a state has
// m1*...*mk successors, and exactly one when there are no agents.

#include "formula/Formula.hpp"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorn::model {

using state_index = std::size_t;

struct model_state {
  std::string name; // free text, e.g. the tableau state it comes from
  // Indices into game_model::propositions, ascending; the others are false.
  std::vector<std::size_t> true_propositions;
  std::vector<std::uint64_t> moves; // one count (>= 1) per agent
  std::vector<state_index> next;    // one successor per move vector
};

struct game_model {
  std::vector<agent> agents;             // ascending
  // The agents' names, one per agent, when the spec named them;
  // empty when they are known by number.
  std::vector<std::string> agent_names;
  std::vector<std::string> propositions; // distinct
  state_index initial = 0;
  std::vector<model_state> states;
};

// A model that breaks the rules above; the message names the place, e.g.
// "states[2].next: 3 successors, but the moves [2, 2] give 4 move vectors".
struct model_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The number of move vectors of moves (their product), saturated at
// vector_count_cap.
inline constexpr std::uint64_t vector_count_cap = std::uint64_t{1} << 62;
std::uint64_t move_vector_count(const std::vector<std::uint64_t>& moves);

// The move of each agent in the move vector at index of a state with these
// moves (see the order above).
std::vector<std::uint64_t> move_vector_at(const std::vector<std::uint64_t>& moves,
                                          std::uint64_t index);

// Throws model_error at the first rule the model breaks.
void validate(const game_model& m);

// Whether text can be written as a proposition in a formula: a lowercase
// letter, then lowercase letters, digits and "_" (vorn's own language has
// no "_"; the extended language has).
bool is_proposition_name(const std::string& text);

} // namespace vorn::model

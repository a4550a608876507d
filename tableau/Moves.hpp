#pragma once
// Move vectors and the space of all move vectors of a state.
//
// A move vector gives every agent of the run one move. With n moves per agent
// and k agents it is stored as one integer in radix n, the first (smallest)
// agent's move most significant, so the integer order is the vector order.

#include "formula/Formula.hpp"

#include <cstdint>
#include <utility>
#include <vector>

namespace vorn {

using move = std::uint64_t;
using move_vector_code = std::uint64_t;

// The list form of a move vector: (agent, move) pairs, agents ascending.
using move_vector = std::vector<std::pair<agent, move>>;

// All move vectors over `agents` with moves 0 to radix - 1.
struct move_vector_space {
  std::vector<agent> agents; // ascending
  move radix = 1;
  move_vector_code count = 1; // radix to the power of the number of agents

  // Throws std::length_error when the count cannot be represented.
  static move_vector_space make(std::vector<agent> agents, move radix);
  move move_at(move_vector_code v, std::size_t agent_index) const;
  move_vector decode(move_vector_code v) const;
  move_vector_code encode(const move_vector& mv) const;
};

} // namespace vorn

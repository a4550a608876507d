#pragma once
// The numbered next-time formulas of a state, and its move vectors.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::construction {

next_time_list next_time_entries_of(const formula_set& F,
                                    const agent_set& run_agents);
// The same from the members of F in ascending order.
next_time_list next_time_entries_of(std::span<const formula> members,
                                    const agent_set& run_agents);
struct next_time_counts {
  // All entries, the positive ones, the negative ones.
  std::int64_t total, positive, negative;
};
next_time_counts count_next_time_entries(const next_time_list& list);
// All move vectors over run_agents with moves 0 to n - 1.
move_vector_space move_vector_space_of(const agent_set& run_agents, move n);

} // namespace vorn::construction

#pragma once
// The numbered next-time formulas of a state, and its move vectors.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace vorn::Construction {

nexttime_list create_lst_nexttime(const formula_set& F, const agent_set& sigma);
// The same from the members of F in ascending order.
nexttime_list create_lst_nexttime(std::span<const formula> members,
                                  const agent_set& sigma);
nexttime_list insert_nexttime(const nexttime_entry& e, nexttime_list list);
struct nexttime_counts {
  std::int64_t total, m, l;
};
nexttime_counts get_nb_nextime(const nexttime_list& list);
// All move vectors over sigma with moves 0 to n - 1.
movec_space create_ens_movec(const agent_set& sigma, move n);

} // namespace vorn::Construction

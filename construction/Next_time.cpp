/*
 * Numbers the next-time formulas of a set and counts them by sign; the counts give a state its
 * number of moves. Negative entries come first in the list, and each sign is numbered from 0.
 */
#include "construction/Next_time.hpp"

#include <algorithm>

namespace vorn::construction {

next_time_list next_time_entries_of(const formula_set& F,
                                    const agent_set& run_agents) {
  return next_time_entries_of(F.elements(), run_agents);
}

next_time_list next_time_entries_of(std::span<const formula> members,
                                    const agent_set& run_agents) {
  // Greatest formula first; within each kind, numbers ascend, so negative
  // entries (positive index -1) come first, each kind in number order.
  next_time_list list;
  std::int64_t next_neg = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    formula f = *it;
    // A negated next-time formula over all of run_agents gets no entry and uses up no number, so
    // it does not raise the total either.
    if (f.is(kind::Neg) && f.sub().is(kind::Next) &&
        !agent_set::content_equal(f.sub().coalition(), run_agents))
      list.push_back({-1, next_neg++, f});
  }
  std::int64_t next_pos = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->is(kind::Next))
      list.push_back({next_pos++, -1, *it});
  return list;
}

// One negative and two positive entries give {3, 2, 1}; an empty list gives zeros.
next_time_counts count_next_time_entries(const next_time_list& list) {
  std::int64_t positive = std::count_if(
      list.begin(), list.end(), [](const auto& e) { return e.positive(); });
  std::int64_t total = static_cast<std::int64_t>(list.size());
  return {total, positive, total - positive};
}

move_vector_space move_vector_space_of(const agent_set& run_agents, move n) {
  return move_vector_space::make(run_agents.elements(), n);
}
} // namespace vorn::construction

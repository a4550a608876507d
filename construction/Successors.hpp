#pragma once
// The successor formula sets of a state, one per outcome of its move
// vectors.

#include "control/Stop_check.hpp"
#include "formula/Formula.hpp"
#include "tableau/Labels.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::construction {

// The agents that vote in a move vector: those whose move is positive_count
// or more (a smaller move names a positive next-time entry to follow).
agent_set voting_agents(const move_vector& moves_played,
                        std::int64_t positive_count);
// The negative entry the votes choose: the voters' moves above
// positive_count, summed, modulo negative_count.
std::int64_t chosen_negative_index(const move_vector& moves_played,
                                   std::int64_t positive_count,
                                   std::int64_t negative_count);

struct successor {
  formula_set formulae;
  label_ptr move_vectors;
};

// What successors_of_state keeps from state to state of one decision: its
// tables (their capacity), the label of a whole move-vector space, and the
// numbers of label partitions handed out.
class successor_scratch {
public:
  successor_scratch();
  successor_scratch(successor_scratch&&) noexcept;
  ~successor_scratch();

  struct tables;
  tables& get() { return *tables_; }

private:
  std::unique_ptr<tables> tables_;
};

// One pair per distinct outcome; the pair holding the greatest vector first.
// Polls stop once per move vector.
std::vector<successor>
successors_of_state(const next_time_list& list,
                    const std::shared_ptr<const move_vector_space>& space,
                    std::int64_t positive_count, std::int64_t negative_count,
                    const agent_set& run_agents, successor_scratch& scratch,
                    const stop_check& stop);
// The same with tables of its own, never stopped.
std::vector<successor>
successors_of_state(const next_time_list& list,
                    const std::shared_ptr<const move_vector_space>& space,
                    std::int64_t positive_count, std::int64_t negative_count,
                    const agent_set& run_agents);

} // namespace vorn::construction

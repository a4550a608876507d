/*
 * Hands out vertices by content: a formula or atom set is hashed and looked up, and a record is
 * appended only when no equal one is known. A vertex is its position in the record vector, so it
 * stays valid as the graph grows, while references to records may not. Links between states and
 * prestates are made separately, by attach.
 */
#include "solver/Search_graph.hpp"

namespace vorn::solver {

vertex_index search_graph::prestate(std::span<const std::int32_t> formulas,
                                    bool& fresh) {
  const std::uint64_t h = content_index::hash(formulas);
  const auto known = prestate_index_.find(
      formulas, h, [&](vertex_index p) -> std::span<const std::int32_t> {
        return prestates_[p].formulas;
      });
  fresh = !known;
  if (known)
    return *known;
  const auto p = static_cast<vertex_index>(prestates_.size());
  prestate_record record;
  record.formulas.assign(formulas.begin(), formulas.end());
  prestates_.push_back(std::move(record));
  prestate_index_.insert(p, h);
  return p;
}

bool search_graph::has_state(const std::vector<int>& atoms) const {
  return state_index_
      .find(atoms, content_index::hash(atoms),
            [&](vertex_index s) -> std::span<const std::int32_t> {
              return states_[s].atoms;
            })
      .has_value();
}

vertex_index search_graph::state(expansion_solver::found_state&& found,
                                 bool& fresh) {
  const std::uint64_t h = content_index::hash(found.atoms);
  const auto known = state_index_.find(
      found.atoms, h, [&](vertex_index s) -> std::span<const std::int32_t> {
        return states_[s].atoms;
      });
  fresh = !known;
  if (known)
    return *known;
  const auto s = static_cast<vertex_index>(states_.size());
  state_record record;
  // Filed under s before the move below empties found.pending; each number must be below the count
  // given to the constructor.
  for (std::int32_t e : found.pending)
    pending_states_[static_cast<std::size_t>(e)].push_back(s);
  record.atoms = std::move(found.atoms);
  record.nexts = std::move(found.nexts);
  record.pending = std::move(found.pending);
  states_.push_back(std::move(record));
  state_index_.insert(s, h);
  return s;
}

void search_graph::attach(vertex_index prestate, vertex_index state) {
  prestates_[prestate].states.push_back(state);
  states_[state].prestates.push_back(prestate);
  // A state already dead is listed but not counted. Attach a pair once: a second call would list
  // it again and, if live, count it again.
  if (!states_[state].dead)
    ++prestates_[prestate].live_states;
}

} // namespace vorn::solver

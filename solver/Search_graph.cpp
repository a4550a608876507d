/*
 * Stores prestates and states in two growing vectors and finds them again by content through hash
 * maps. A vertex index is a position in its vector, so it stays valid as the graph grows, while a
 * reference to a record may not. New records start unlinked until attach joins them in both
 * directions.
 */
#include "solver/Search_graph.hpp"

namespace vorn::solver {

vertex_index search_graph::prestate(const std::vector<std::int32_t>& formulas,
                                    bool& fresh) {
  // Looked up first: emplace would copy the key even for a set met before.
  if (auto known = prestate_index_.find(formulas);
      known != prestate_index_.end()) {
    fresh = false;
    return known->second;
  }
  auto [it, inserted] = prestate_index_.emplace(
      formulas, static_cast<vertex_index>(prestates_.size()));
  fresh = inserted;
  if (inserted) {
    prestate_record p;
    p.formulas = formulas;
    prestates_.push_back(std::move(p));
  }
  return it->second;
}

vertex_index search_graph::state(const expansion_solver::found_state& found,
                                 bool& fresh) {
  // The atoms alone decide identity: on a repeat, the nexts and pending of the first find stay.
  if (auto known = state_index_.find(found.atoms); known != state_index_.end()) {
    fresh = false;
    return known->second;
  }
  auto [it, inserted] = state_index_.emplace(
      found.atoms, static_cast<vertex_index>(states_.size()));
  fresh = inserted;
  if (inserted) {
    state_record s;
    s.atoms = found.atoms;
    s.nexts = found.nexts;
    s.pending = found.pending;
    for (std::int32_t e : found.pending)
      pending_states_[static_cast<std::size_t>(e)].push_back(it->second);
    states_.push_back(std::move(s));
  }
  return it->second;
}

// Call it once per pair, since a repeat would be listed and counted twice.
void search_graph::attach(vertex_index prestate, vertex_index state) {
  prestates_[prestate].states.push_back(state);
  states_[state].prestates.push_back(prestate);
  if (!states_[state].dead)
    ++prestates_[prestate].live_states;
}

} // namespace vorn::solver

#include "construction/Growth.hpp"

#include "construction/Expansion.hpp"
#include "construction/Next_time.hpp"
#include "construction/Successors.hpp"
#include "tableau/Predicates.hpp"

namespace vorn::Construction {

std::pair<vertex_id, bool> find_or_make_prestate(store& run,
                                                 const formula_set& F) {
  set_key key = key_of(F);
  if (auto found = run.prestate_table.find(key))
    return {*found, false};
  vertex p;
  p.inconsistent = is_inconsistent(F);
  p.name = run.new_prestate_name();
  p.kind = vertex_kind::prestate;
  p.formulae = F;
  vertex_id id = run.add_vertex(std::move(p));
  run.prestate_table.emplace(std::move(key), id);
  return {id, true};
}

namespace {
// A new state's facts need a walk over its members. Most sets of a
// decomposition lead to a state made before, so the key alone is worked out
// for every set, and the rest only for a set that makes a state.
std::pair<vertex_id, bool> find_or_make_state(store& run, set_key key,
                                              const agent_set& run_agents) {
  if (auto found = run.state_table.find(key))
    return {*found, false};
  const formula_set& F = key.set;
  const std::vector<formula> members = F.elements();
  vertex s;
  for (formula f : members)
    if (is_eventuality(f))
      s.eventualities.push_back(f);
  s.eventualities_listed = true;
  s.next_time_entries = next_time_entries_of(members, run_agents);
  auto [total, positive, negative] =
      count_next_time_entries(s.next_time_entries);
  if (total == 0) {
    formula t = formula::next(run_agents, factory_of(F).top());
    s.formulae = F.insert(t);
    s.next_time_entries = {{0, -1, t}};
    s.move_vectors = run.move_vector_space_for(run_agents, 1);
    s.positive_next_count = 1;
    s.negative_next_count = negative;
  } else {
    s.formulae = F;
    s.move_vectors =
        run.move_vector_space_for(run_agents, static_cast<move>(total));
    s.positive_next_count = positive;
    s.negative_next_count = negative;
  }
  s.inconsistent = is_inconsistent(F);
  s.kind = vertex_kind::state;
  s.name = run.new_state_name();
  vertex_id id = run.add_vertex(std::move(s));
  run.state_table.emplace(std::move(key), id);
  return {id, true};
}
} // namespace

std::pair<vertex_id, bool> find_or_make_state(store& run, const formula_set& F,
                                              const agent_set& run_agents) {
  return find_or_make_state(run, key_of(F), run_agents);
}

std::vector<vertex_id>
states_of_prestates(store& run, const std::vector<vertex_id>& prestates,
                    const agent_set& run_agents) {
  std::vector<vertex_id> created;
  for (vertex_id p : prestates) {
    run.stop.check();
    // Copy the set: adding vertices may move the vertex records.
    formula_set formulae = run.vertex_of(p).formulae;
    for (const formula_set& F :
         least_set_per_text(formulae, run_agents, run.stop)) {
      auto [s, fresh] = find_or_make_state(run, key_of(F), run_agents);
      run.tableau.add_edge(p, s);
      if (fresh)
        created.push_back(s);
    }
  }
  return {created.rbegin(), created.rend()};
}

std::vector<vertex_id> prestates_of_states(store& run,
                                           const std::vector<vertex_id>& states,
                                           const agent_set& run_agents,
                                           construction_scratch& scratch) {
  std::vector<vertex_id> created;
  for (vertex_id s : states) {
    run.stop.check();
    const vertex& record = run.vertex_of(s);
    if (record.inconsistent)
      continue;
    auto successors = successors_of_state(
        record.next_time_entries, record.move_vectors,
        record.positive_next_count, record.negative_next_count, run_agents,
        scratch.successors, run.stop);
    for (const auto& [F, move_vectors] : successors) {
      auto [p, fresh] = find_or_make_prestate(run, F);
      run.tableau.add_edge(s, move_vectors, p);
      if (fresh)
        created.push_back(p);
    }
  }
  return {created.rbegin(), created.rend()};
}

} // namespace vorn::Construction

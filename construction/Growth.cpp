/*
 * Turns prestates into states and states into prestates, adding the vertices and edges to the
 * store. Both directions look a formula set up by its key first, so a set met again gains an edge
 * but no second vertex. For a prestate, the expansion leaves a record of facts for each set it
 * visits, and the states are made from those records afterwards. For a state, successors are
 * computed from the next-time entries, counts and move vectors stored when it was made.
 */
#include "construction/Growth.hpp"

#include "construction/Expansion.hpp"
#include "construction/Next_time.hpp"
#include "construction/Successors.hpp"
#include "tableau/Predicates.hpp"

#include <optional>

namespace vorn::construction {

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
// What a state made of a set needs from the set's members. They are at hand
// while the decomposition walks the set; a set whose key is in the table
// already needs nothing more than its key.
struct state_facts {
  set_key key;
  // The state found under the key at the walk: states are only added
  // during construction, so it is still the one.
  std::optional<vertex_id> known;
  std::vector<formula> eventualities;
  next_time_list next_time_entries;
  bool inconsistent = false;
};

// On a hit in the state table this returns early with empty lists and inconsistent false, so those
// fields mean something only while known is unset.
state_facts facts_of(const store& run, const formula_set& F,
                     std::span<const formula> members,
                     const agent_set& run_agents) {
  state_facts facts{key_of(F, members), std::nullopt, {}, {}, false};
  facts.known = run.state_table.find(facts.key, members);
  if (facts.known)
    return facts;
  for (formula f : members)
    if (is_eventuality(f))
      facts.eventualities.push_back(f);
  facts.next_time_entries = next_time_entries_of(members, run_agents);
  facts.inconsistent = is_inconsistent(F); // while the set is in the cache
  return facts;
}

std::pair<vertex_id, bool> find_or_make_state(store& run, state_facts facts,
                                              const agent_set& run_agents) {
  if (facts.known)
    return {*facts.known, false};
  // Sets of one expansion can share a key, and their facts were gathered before any of their
  // states was made. This second lookup lets the later set find the state that the earlier one has
  // just added.
  if (auto found = run.state_table.find(facts.key))
    return {*found, false};
  const formula_set& F = facts.key.set;
  vertex s;
  s.eventualities = std::move(facts.eventualities);
  s.eventualities_listed = true;
  s.next_time_entries = std::move(facts.next_time_entries);
  auto [total, positive, negative] =
      count_next_time_entries(s.next_time_entries);
  // A set without next-time entries gets one over all of run_agents with top as its goal, so the
  // state is never left without entries. The counts become 1 positive and 0 negative. The table
  // key stays F without the added formula, so a later lookup of F finds this state.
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
  s.inconsistent = facts.inconsistent;
  s.kind = vertex_kind::state;
  s.name = run.new_state_name();
  vertex_id id = run.add_vertex(std::move(s));
  run.state_table.emplace(std::move(facts.key), id);
  return {id, true};
}
} // namespace

std::pair<vertex_id, bool> find_or_make_state(store& run, const formula_set& F,
                                              const agent_set& run_agents) {
  return find_or_make_state(run, facts_of(run, F, F.elements(), run_agents),
                            run_agents);
}

std::vector<vertex_id>
states_of_prestates(store& run, const std::vector<vertex_id>& prestates,
                    const agent_set& run_agents,
                    construction_scratch& scratch) {
  std::vector<vertex_id> created;
  for (vertex_id p : prestates) {
    run.stop.check();
    // Copy the set: adding vertices may move the vertex records.
    formula_set formulae = run.vertex_of(p).formulae;
    // The facts of each set are gathered while the decomposition walks it.
    std::vector<state_facts> facts;
    auto expanded = expand_for_states(
        formulae, run_agents,
        [&](std::size_t k, const formula_set& F,
            std::span<const formula> members) {
          if (k >= facts.size())
            facts.resize(k + 1);
          facts[k] = facts_of(run, F, members, run_agents);
        },
        scratch.expansion, run.stop);
    // made leads from sorted position back to the k of the visit: if sets 0, 1, 2 sort as 2, 0, 1,
    // facts[2] is used first. The record is moved from, so it must not be read again.
    for (std::size_t made : expanded.made) {
      auto [s, fresh] =
          find_or_make_state(run, std::move(facts[made]), run_agents);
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
    // Read this reference only before the loop below: adding a prestate may move the vertex
    // records.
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

} // namespace vorn::construction

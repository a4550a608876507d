#include "construction/Growth.hpp"

#include "construction/Expansion.hpp"
#include "construction/Next_time.hpp"
#include "construction/Successors.hpp"
#include "tableau/Predicates.hpp"

namespace vorn::Construction {

std::pair<vertex_id, bool> get_or_create_prestate(store& run,
                                                  const formula_set& F) {
  set_key key = key_of(F);
  if (auto found = run.prestate_table.find(key))
    return {*found, false};
  vertex p;
  p.inconsistant = is_inconsistant(F);
  p.name = run.new_prestate_name();
  p.kind = "Prestate";
  p.formulae = F;
  vertex_id id = run.add_vertex(std::move(p));
  run.prestate_table.emplace(std::move(key), id);
  return {id, true};
}

namespace {
// What a state made of a set needs from the set's members; worked out when
// the members are at hand.
struct state_facts {
  set_key key;
  nexttime_list lst_nexttime;
  std::vector<formula> eventualities;
  bool inconsistant = false;
};

state_facts facts_of(const formula_set& F, std::span<const formula> members,
                     const agent_set& sigma) {
  state_facts facts{key_of(F, members),
                    create_lst_nexttime(members, sigma),
                    {},
                    is_inconsistant(F)};
  for (formula f : members)
    if (is_eventuality(f))
      facts.eventualities.push_back(f);
  return facts;
}

std::pair<vertex_id, bool> get_or_create_state(store& run, state_facts facts,
                                               const agent_set& sigma) {
  if (auto found = run.state_table.find(facts.key))
    return {*found, false};
  const formula_set& F = facts.key.set;
  vertex s;
  s.eventualities = std::move(facts.eventualities);
  s.eventualities_listed = true;
  s.lst_nexttime = std::move(facts.lst_nexttime);
  auto [n, m, l] = get_nb_nextime(s.lst_nexttime);
  if (n == 0) {
    formula t = formula::next(sigma, formula::top());
    s.formulae = F.insert(t);
    s.lst_nexttime = {{0, -1, t}};
    s.movecs = run.movec_space_for(sigma, 1);
    s.nb_pos_nexttime = 1;
    s.nb_neg_nexttime = l;
  } else {
    s.formulae = F;
    s.movecs = run.movec_space_for(sigma, static_cast<move>(n));
    s.nb_pos_nexttime = m;
    s.nb_neg_nexttime = l;
  }
  s.inconsistant = facts.inconsistant;
  s.kind = "State";
  s.name = run.new_state_name();
  vertex_id id = run.add_vertex(std::move(s));
  run.state_table.emplace(std::move(facts.key), id);
  return {id, true};
}
} // namespace

std::pair<vertex_id, bool> get_or_create_state(store& run,
                                               const formula_set& F,
                                               const agent_set& sigma) {
  return get_or_create_state(run, facts_of(F, F.elements(), sigma), sigma);
}


std::vector<vertex_id> cons_from_pre(store& run,
                                     const std::vector<vertex_id>& prestates,
                                     const agent_set& sigma) {
  std::vector<vertex_id> created;
  for (vertex_id p : prestates) {
    // Copy the set: adding vertices may move the vertex records.
    formula_set formulae = run.vertex_of(p).formulae;
    // The facts of each set are gathered while the decomposition walks it.
    std::vector<state_facts> facts;
    auto expanded = expand(
        formulae, sigma,
        [&](std::size_t k, const formula_set& F,
            std::span<const formula> members) {
          if (k >= facts.size())
            facts.resize(k + 1);
          facts[k] = facts_of(F, members, sigma);
        });
    for (std::size_t i = 0; i < expanded.sets.size(); ++i) {
      auto [s, fresh] =
          get_or_create_state(run, std::move(facts[expanded.made[i]]), sigma);
      run.tableau.add_edge(p, s);
      if (fresh)
        created.push_back(s);
    }
  }
  return {created.rbegin(), created.rend()};
}

std::vector<vertex_id> cons_from_states(store& run,
                                        const std::vector<vertex_id>& states,
                                        const agent_set& sigma) {
  std::vector<vertex_id> created;
  for (vertex_id s : states) {
    const vertex& rec = run.vertex_of(s);
    if (rec.inconsistant)
      continue;
    auto successors = get_formulae_pre_state(
        rec.lst_nexttime, rec.movecs, rec.nb_pos_nexttime, rec.nb_neg_nexttime,
        sigma);
    for (const auto& [F, movecs] : successors) {
      auto [p, fresh] = get_or_create_prestate(run, F);
      run.tableau.add_edge(s, movecs, p);
      if (fresh)
        created.push_back(p);
    }
  }
  return {created.rbegin(), created.rend()};
}

} // namespace vorn::Construction

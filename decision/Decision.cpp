#include "decision/Decision.hpp"

#include "construction/Growth.hpp"
#include "elimination/Prestate_elimination.hpp"
#include "elimination/Rule_e2.hpp"
#include "elimination/Rule_e3.hpp"
#include "tableau/Predicates.hpp"

namespace vorn::Decision {
namespace {

struct no_listener final : phase_listener {
  void phase_ended(phase) override {}
};

} // namespace

void construct_state(store& run, std::vector<vertex_id> prestates,
                     const agent_set& sigma) {
  while (true) {
    std::vector<vertex_id> states =
        Construction::cons_from_pre(run, prestates, sigma);
    if (states.empty())
      return;
    prestates = Construction::cons_from_states(run, states, sigma);
    if (prestates.empty())
      return;
  }
}

bool is_open(const store& run, const std::vector<vertex_id>& states) {
  for (vertex_id s : states)
    if (run.tableau.contains(s))
      return true;
  return false;
}

void cycle_elim_E3_E2(store& run) {
  while (true) {
    std::size_t before = run.tableau.vertex_count();
    run.eventualities.clear();
    Elimination::elimination_rule_E3(run);
    Elimination::elimination_rule_E2(run);
    if (run.tableau.vertex_count() == before)
      break;
  }
}

result decide(const formula_set& F0, phase_listener& listener) {
  auto run = std::make_unique<store>();
  vertex p0;
  p0.name = "P0";
  p0.kind = "Prestate";
  p0.formulae = F0;
  vertex_id initial = run->add_vertex(std::move(p0));
  run->prestate_table.emplace(key_of(F0), initial);

  agent_set sigma = search_agents_in_set(F0);
  construct_state(*run, {initial}, sigma);
  listener.phase_ended(phase::construction);

  run->copy_tableau_to_pretableau();
  Elimination::prestate_elimination(*run);
  listener.phase_ended(phase::prestate_elimination);

  cycle_elim_E3_E2(*run);

  std::vector<vertex_id> first_states;
  for (const auto& e : run->pretableau.out_edges(initial))
    first_states.push_back(e.dest);
  bool satisfiable = is_open(*run, first_states);
  return {satisfiable, initial, std::move(run)};
}

result decide(const formula_set& F0) {
  no_listener silent;
  return decide(F0, silent);
}

} // namespace vorn::Decision

#include "decision/Decision.hpp"

#include "construction/Growth.hpp"
#include "elimination/Prestate_elimination.hpp"
#include "elimination/Rule_e2.hpp"
#include "elimination/Rule_e3.hpp"
#include "tableau/Predicates.hpp"

#include <stdexcept>

namespace vorn::Decision {
namespace {

struct no_listener final : phase_listener {
  void phase_ended(phase) override {}
};

} // namespace

void construct_pretableau(store& run, std::vector<vertex_id> prestates,
                          const agent_set& run_agents) {
  Construction::construction_scratch scratch;
  while (true) {
    std::vector<vertex_id> states =
        Construction::states_of_prestates(run, prestates, run_agents, scratch);
    if (states.empty())
      return;
    prestates =
        Construction::prestates_of_states(run, states, run_agents, scratch);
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

void eliminate_states(store& run) {
  while (true) {
    std::size_t before = run.tableau.vertex_count();
    run.eventualities.clear();
    Elimination::apply_rule_e3(run);
    Elimination::apply_rule_e2(run);
    if (run.tableau.vertex_count() == before)
      break;
  }
}

result decide(std::shared_ptr<formula_factory> formulas,
              const formula_set& input, phase_listener& listener,
              stop_check stop) {
  if (!input.empty() && &factory_of(input) != formulas.get())
    throw std::invalid_argument("the input's formulas are of another factory");
  auto run = std::make_unique<store>(std::move(formulas), std::move(stop));
  vertex p0;
  p0.name = "P0";
  p0.kind = "Prestate";
  p0.formulae = input;
  vertex_id initial = run->add_vertex(std::move(p0));
  run->prestate_table.emplace(key_of(input), initial);

  agent_set run_agents = agents_of_set(input);
  construct_pretableau(*run, {initial}, run_agents);
  listener.phase_ended(phase::construction);

  run->copy_tableau_to_pretableau();
  Elimination::eliminate_prestates(*run);
  listener.phase_ended(phase::prestate_elimination);

  eliminate_states(*run);

  std::vector<vertex_id> first_states;
  for (const auto& e : run->pretableau.out_edges(initial))
    first_states.push_back(e.dest);
  bool satisfiable = is_open(*run, first_states);
  return {satisfiable, initial, std::move(run)};
}

result decide(std::shared_ptr<formula_factory> formulas,
              const formula_set& input) {
  no_listener silent;
  return decide(std::move(formulas), input, silent);
}

} // namespace vorn::Decision

/*
 * Decides a formula set by growing a graph from one initial prestate and then pruning it. The
 * store made for the run passes through each step in turn: growth, a kept copy of the pre-tableau,
 * prestate elimination, and state elimination repeated to a fixpoint. The verdict combines both
 * graphs: the pre-tableau tells which states the initial prestate led to, the tableau which of
 * them survived.
 */
#include "decision/Decision.hpp"

#include "construction/Growth.hpp"
#include "elimination/Prestate_elimination.hpp"
#include "elimination/Rule_e2.hpp"
#include "elimination/Rule_e3.hpp"
#include "tableau/Predicates.hpp"

#include <optional>
#include <stdexcept>

namespace vorn::decision {
namespace {

struct no_listener final : phase_listener {
  void phase_ended(phase) override {}
};

// Stamps each removal of the rules with its phase and round.
class round_stamp final : public elimination::removal_listener {
public:
  round_stamp(trace_listener& to, elimination_phase phase)
      : to_(to), phase_(phase) {}
  void removing(const store& run, const elimination::removal& r) override {
    to_.removing(run, {r, phase_, round});
  }
  // Raised by eliminate_states between rounds, while the rules reach this same object by pointer;
  // prestate elimination leaves it at 1.
  std::size_t round = 1;

private:
  trace_listener& to_;
  elimination_phase phase_;
};

// The rules' listener: the stamp when there is a trace, else nobody.
elimination::removal_listener* listener_of(std::optional<round_stamp>& stamp) {
  // The pointer aims into the caller's optional, which must outlive the rule's run.
  return stamp ? &*stamp : nullptr;
}

std::optional<round_stamp> stamp_for(trace_listener* trace,
                                     elimination_phase phase) {
  if (!trace)
    return std::nullopt;
  return std::optional<round_stamp>(std::in_place, *trace, phase);
}

} // namespace

void construct_pretableau(store& run, std::vector<vertex_id> prestates,
                          const agent_set& run_agents) {
  construction::construction_scratch scratch;
  // Each step receives just the vertices the step before it returned, so older ones are not
  // expanded again.
  while (true) {
    std::vector<vertex_id> states =
        construction::states_of_prestates(run, prestates, run_agents, scratch);
    if (states.empty())
      return;
    prestates =
        construction::prestates_of_states(run, states, run_agents, scratch);
    if (prestates.empty())
      return;
  }
}

// An empty list gives false, so an initial prestate without states makes the input unsatisfiable.
bool is_open(const store& run, const std::vector<vertex_id>& states) {
  for (vertex_id s : states)
    if (run.tableau.contains(s))
      return true;
  return false;
}

void eliminate_states(store& run, trace_listener* trace) {
  auto stamp = stamp_for(trace, elimination_phase::state_elimination);
  for (std::size_t round = 1;; ++round) {
    if (stamp)
      stamp->round = round;
    std::size_t before = run.tableau.vertex_count();
    run.eventualities.clear();
    elimination::apply_rule_e3(run, listener_of(stamp));
    elimination::apply_rule_e2(run, listener_of(stamp));
    // An unchanged count ends the loop, so the last round is one that removes nothing: with counts
    // 10, 7, 7 the second round is the last.
    if (run.tableau.vertex_count() == before)
      break;
  }
}

result decide(std::shared_ptr<formula_factory> formulas,
              const formula_set& input, phase_listener& listener,
              stop_check stop, trace_listener* trace) {
  // Must come before formulas is moved from; an empty input has no formula whose factory could be
  // compared.
  if (!input.empty() && &factory_of(input) != formulas.get())
    throw std::invalid_argument("the input's formulas are of another factory");
  auto run = std::make_unique<store>(std::move(formulas), std::move(stop));
  vertex p0;
  p0.name = "P0";
  p0.kind = vertex_kind::prestate;
  p0.formulae = input;
  vertex_id initial = run->add_vertex(std::move(p0));
  // P0 is added by hand here, so its table entry is made by hand too, before growth starts.
  run->prestate_table.emplace(key_of(input), initial);

  agent_set run_agents = agents_of_set(input);
  construct_pretableau(*run, {initial}, run_agents);
  listener.phase_ended(phase::construction);

  // Must precede the eliminations, since the verdict below reads P0's edges from this graph.
  run->keep_pretableau();
  auto stamp = stamp_for(trace, elimination_phase::prestate_elimination);
  elimination::eliminate_prestates(*run, listener_of(stamp));
  listener.phase_ended(phase::prestate_elimination);

  eliminate_states(*run, trace);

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

} // namespace vorn::decision

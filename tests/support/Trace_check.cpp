/*
 * Rechecks each removal of the elimination trace against the graphs as it is told, and collects
 * what does not hold as sentences. recheck_reason() picks a check by the removal's cause; a check
 * returns the end of a sentence, or "" when the reason holds, and removing() puts the vertex's
 * name in front. removing() must run while the vertex is still in the tableau, whereas
 * check_removed_set() compares the collected removals with both graphs once the run is over.
 */
#include "tests/support/Trace_check.hpp"

#include "elimination/Rule_e3.hpp"
#include "formula/Pretty_printer.hpp"

#include <algorithm>
#include <unordered_map>

namespace vorn::decision {
namespace {

using elimination::removal;
using elimination::removal_cause;

bool is_prestate_cause(removal_cause c) {
  return c == removal_cause::prestate_bypassed ||
         c == removal_cause::prestate_without_states;
}

bool carried(const tableau_graph& g, vertex_id s, move_vector_code v) {
  bool found = false;
  g.for_each_out_edge_unordered(
      s, [&](const auto& e) { found = found || e.lab->contains(v); });
  return found;
}

std::string check_prestate(const store& run, const removal& r) {
  bool has_state = false;
  run.tableau.for_each_out_edge_unordered(
      r.vertex, [&](const auto&) { has_state = true; });
  // One test serves both causes: a bypassed prestate must still have an edge out in the tableau,
  // one without states must have none.
  if (has_state != (r.cause == removal_cause::prestate_bypassed))
    return "is told to have states when it has none, or the reverse";
  return "";
}

std::string check_clash(const vertex& s, const removal& r) {
  if (!s.inconsistent)
    return "is told inconsistent but is not";
  // The order of the tests matters, as sub() is reached only for a non-null negation. The clash is
  // told as its negated half: for ~p, both ~p and p must be among the state's formulae.
  if (r.clash.is_null() || !r.clash.is(kind::Neg) ||
      !s.formulae.contains(r.clash) || !s.formulae.contains(r.clash.sub()))
    return "is told to hold a clashing pair it does not hold";
  return "";
}

std::string check_missing_successor(const store& run, const removal& r) {
  const vertex& s = run.vertex_of(r.vertex);
  if (r.move_vector >= s.move_vector_count())
    return "is told of a move vector it does not have";
  if (carried(run.tableau, r.vertex, r.move_vector))
    return "still has a successor for the move vector it is told to lack";
  // The trace must name the lowest vector that lacks a successor: when it tells vector 2, vectors
  // 0 and 1 must still be carried.
  for (move_vector_code v = 0; v < r.move_vector; ++v)
    if (!carried(run.tableau, r.vertex, v))
      return "lacks a successor for an earlier move vector than the one told";
  // The tableau no longer has this edge, so the pre-tableau tells where the vector led. led_to
  // stays empty when no edge carries it, and then the removal must name no prestate either.
  std::optional<vertex_id> led_to;
  run.pretableau.for_each_out_edge_unordered(r.vertex, [&](const auto& e) {
    if (!led_to && e.lab->contains(r.move_vector))
      led_to = e.dest;
  });
  if (led_to != r.successor_prestate)
    return "is told of another successor prestate than its move vector's";
  // The prestate's states are read from the pre-tableau and looked up in the tableau; a single one
  // still there refutes the reason.
  bool live = false;
  if (led_to)
    run.pretableau.for_each_out_edge_unordered(*led_to, [&](const auto& e) {
      live = live || run.tableau.contains(e.dest);
    });
  return live ? "has a live state in the successor prestate it is told lost"
              : "";
}

std::string check_unrealised(const store& run, const removal& r) {
  const vertex& s = run.vertex_of(r.vertex);
  const std::uint32_t text = pretty_printer::web_text_id(r.eventuality);
  if (std::none_of(
          s.eventualities.begin(), s.eventualities.end(),
          [&](formula f) { return pretty_printer::web_text_id(f) == text; }))
    return "is told of an eventuality it does not hold";
  auto failing = elimination::states_not_realising(run, r.eventuality);
  if (std::find(failing.begin(), failing.end(), r.vertex) == failing.end())
    return "realises the eventuality it is told it cannot";
  return "";
}

} // namespace

std::string recheck_reason(const store& run, const removal& r) {
  if (!run.tableau.contains(r.vertex))
    return "is not in the tableau when it is removed";
  const vertex& v = run.vertex_of(r.vertex);
  if (is_prestate_cause(r.cause) == v.is_state())
    return "is removed by a rule for the other kind of vertex";
  switch (r.cause) {
  case removal_cause::prestate_bypassed:
  case removal_cause::prestate_without_states:
    return check_prestate(run, r);
  case removal_cause::inconsistent_state:
    return check_clash(v, r);
  case removal_cause::move_vector_without_successor:
    return check_missing_successor(run, r);
  case removal_cause::unrealised_eventuality:
    break;
  }
  return check_unrealised(run, r);
}

void trace_checker::removing(const store& run, const traced_removal& r) {
  const std::string& name = run.vertex_of(r.what.vertex).name;
  bool prestate_phase = r.phase == elimination_phase::prestate_elimination;
  if (prestate_phase != is_prestate_cause(r.what.cause))
    problems.push_back(name + " is told in the wrong phase");
  if (!removals.empty()) {
    const traced_removal& last = removals.back();
    // Pairs compare by phase first, then by round, so rounds may start again at a lower number in
    // a later phase. Equal pairs pass, as one round can remove several vertices.
    if (std::pair(last.phase, last.round) > std::pair(r.phase, r.round))
      problems.push_back(name + " is told out of the order of the rounds");
  }
  if (std::string problem = recheck_reason(run, r.what); !problem.empty())
    problems.push_back(name + " " + problem);
  removals.push_back(r);
}

void trace_checker::check_removed_set(const store& run) {
  std::unordered_map<vertex_id, std::size_t> told;
  for (const traced_removal& r : removals)
    if (++told[r.what.vertex] == 2)
      problems.push_back(run.vertex_of(r.what.vertex).name +
                         " is told removed twice");
  run.pretableau.for_each_vertex([&](vertex_id v) {
    bool removed = !run.tableau.contains(v);
    if (removed != told.contains(v))
      problems.push_back(run.vertex_of(v).name +
                         (removed ? " is removed without a reason"
                                  : " is told removed but stays"));
  });
  // The walk above visits only vertices of the pre-tableau, so a told vertex outside it needs this
  // pass of its own.
  for (const auto& [v, count] : told)
    if (!run.pretableau.contains(v))
      problems.push_back(run.vertex_of(v).name +
                         " is told removed but was never built");
}

} // namespace vorn::decision

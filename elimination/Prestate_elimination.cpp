#include "elimination/Prestate_elimination.hpp"


namespace vorn::elimination {

// Each edge from a state to a prestate gives way to edges, with its label, to
// the prestate's own successors; an edge to a vertex without successors
// stays.
void link_states_past_prestates(store& run) {
  std::vector<tableau_graph::out_edge> linked;
  run.tableau.for_each_vertex([&](vertex_id s) {
    run.stop.poll();
    if (!run.vertex_of(s).is_state())
      return;
    linked.clear();
    run.tableau.for_each_out_edge(s, [&](const tableau_graph::out_edge& e) {
      std::size_t before = linked.size();
      run.tableau.for_each_out_edge(
          e.dest, [&](const auto& t) { linked.push_back({t.dest, e.lab}); });
      if (linked.size() == before)
        linked.push_back(e);
    });
    run.tableau.set_out_edges(s, linked);
  });
}

namespace {

removal prestate_removal(const store& run, vertex_id p) {
  bool has_state = false;
  run.tableau.for_each_out_edge_unordered(
      p, [&](const auto&) { has_state = true; });
  return {.vertex = p,
          .cause = has_state ? removal_cause::prestate_bypassed
                             : removal_cause::prestate_without_states};
}

} // namespace

void eliminate_prestates(store& run, removal_listener* listener) {
  link_states_past_prestates(run);
  for (vertex_id v : run.tableau.vertices())
    if (run.vertex_of(v).is_prestate()) {
      if (listener)
        listener->removing(run, prestate_removal(run, v));
      run.tableau.remove_vertex(v);
    }
}

} // namespace vorn::elimination

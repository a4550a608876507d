/*
 * Walks the tableau's vertices and bypasses each prestate, describing the removal only when a
 * listener is there to hear it.
 */
#include "elimination/Prestate_elimination.hpp"

namespace vorn::elimination {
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
  for (vertex_id v : run.tableau.vertices()) {
    run.stop.poll();
    if (run.vertex_of(v).is_prestate()) {
      // This must precede the bypass, because prestate_removal looks at the out-edges v still has
      // in the tableau.
      if (listener)
        listener->removing(run, prestate_removal(run, v));
      run.tableau.bypass_vertex(v);
    }
  }
}

} // namespace vorn::elimination

#include "elimination/Rule_e2.hpp"

#include <algorithm>

namespace vorn::Elimination {

void remove_state(store& run, vertex_id s) { run.tableau.remove_vertex(s); }

// The labels of one state's out-edges are disjoint unless they are the same
// label, so the union is complete exactly when the distinct labels add up to
// every move vector.
bool has_complete_successors(const store& run, vertex_id s) {
  std::vector<const label*> labels;
  run.tableau.for_each_out_edge_unordered(
      s, [&](const auto& e) { labels.push_back(e.lab.get()); });
  std::sort(labels.begin(), labels.end());
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  move_vector_code count = run.vertex_of(s).move_vector_count(), sizes = 0;
  for (const label* lab : labels)
    sizes += lab->vectors.size();
  if (sizes < count)
    return false; // the union is no larger than the sum of the labels
  // Labels of one partition are disjoint: their sizes add up. Others are
  // counted exactly, so that equal labels made apart count once.
  bool one_partition = std::all_of(labels.begin(), labels.end(), [&](auto l) {
    return l->partition != 0 && l->partition == labels.front()->partition;
  });
  if (one_partition)
    return sizes == count;
  std::vector<bool> covered(count, false);
  move_vector_code in_union = 0;
  for (const label* lab : labels)
    for (move_vector_code v : lab->vectors)
      if (v < count && !covered[v]) {
        covered[v] = true;
        ++in_union;
      }
  return in_union == count;
}

void apply_rule_e2(store& run) {
  for (vertex_id s : run.tableau.vertices()) {
    run.stop.poll();
    if (run.tableau.contains(s) && !has_complete_successors(run, s))
      remove_state(run, s);
  }
}

} // namespace vorn::Elimination

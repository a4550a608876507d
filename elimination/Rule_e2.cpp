#include "elimination/Rule_e2.hpp"

#include <algorithm>

namespace vorn::elimination {

void remove_state(store& run, vertex_id s) { run.tableau.remove_vertex(s); }

// The labels of one state's out-edges are disjoint unless they are the same
// label, so the union is complete exactly when the distinct labels add up to
// every move vector.
bool has_complete_successors(const store& run, vertex_id s) {
  std::vector<const label*> labels;
  run.tableau.for_each_out_label(
      s, [](vertex_id) { return true; },
      [&](label_ref lab) { labels.push_back(lab.get()); });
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

namespace {

// A member ~f of the set whose f is a member too.
formula clash_of(const formula_set& set) {
  formula found;
  set.for_each([&](formula f) {
    if (found.is_null() && f.is(kind::Neg) && set.contains(f.sub()))
      found = f;
  });
  return found;
}

bool carried_by_some_edge(const tableau_graph& g, vertex_id s,
                          move_vector_code v) {
  bool carried = false;
  g.for_each_out_label(
      s, [](vertex_id) { return true; },
      [&](label_ref lab) { carried = carried || lab->contains(v); });
  return carried;
}

} // namespace

removal rule_e2_removal(const store& run, vertex_id s) {
  const vertex& record = run.vertex_of(s);
  removal r{.vertex = s, .cause = removal_cause::move_vector_without_successor};
  if (record.inconsistent) {
    r.cause = removal_cause::inconsistent_state;
    r.clash = clash_of(record.formulae);
    return r;
  }
  while (r.move_vector < record.move_vector_count() &&
         carried_by_some_edge(run.tableau, s, r.move_vector))
    ++r.move_vector;
  run.pretableau.for_each_out_edge_unordered(s, [&](const auto& e) {
    if (!r.successor_prestate && e.lab->contains(r.move_vector))
      r.successor_prestate = e.dest;
  });
  return r;
}

void apply_rule_e2(store& run, removal_listener* listener) {
  for (vertex_id s : run.tableau.vertices()) {
    run.stop.poll();
    if (run.tableau.contains(s) && !has_complete_successors(run, s)) {
      if (listener)
        listener->removing(run, rule_e2_removal(run, s));
      remove_state(run, s);
    }
  }
}

} // namespace vorn::elimination

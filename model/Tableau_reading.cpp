#include "model/Tableau_reading.hpp"

#include "tableau/Predicates.hpp"

#include <unordered_map>

namespace vorn::model {

final_tableau read_final_tableau(const Decision::result& decided,
                                 const formula_set& input) {
  const store& run = *decided.run;
  // The pre-tableau keeps every prestate with its formulas and the labels of
  // the edges into it; the tableau holds the states that survived.
  const tableau_graph& pre = run.pretableau;
  final_tableau t;
  t.input = input;
  t.agents = agents_of_set(input).elements();
  std::unordered_map<vertex_id, std::size_t> index;
  run.tableau.for_each_vertex(
      [&](vertex_id v) { index.emplace(v, index.size()); });
  auto surviving_states_of = [&](vertex_id prestate) {
    std::vector<std::size_t> states;
    pre.for_each_out_edge(prestate, [&](const tableau_graph::out_edge& e) {
      if (auto it = index.find(e.dest); it != index.end())
        states.push_back(it->second);
    });
    return states;
  };
  t.states.resize(index.size());
  for (const auto& [v, i] : index) {
    const vertex& rec = run.vertex_of(v);
    tableau_state& st = t.states[i];
    st.name = rec.name;
    st.formulae = rec.formulae;
    st.moves = rec.move_vectors ? rec.move_vectors->radix : 1;
    pre.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      st.successors.push_back({run.vertex_of(e.dest).formulae,
                               e.lab->vectors, surviving_states_of(e.dest)});
    });
  }
  t.initial = surviving_states_of(decided.initial);
  return t;
}

} // namespace vorn::model

#pragma once
// The store of one decision: every vertex made, the two graphs, the tables
// that make vertices unique, the eventuality table and the name generators,
// and what it needs from outside: the factory of its formulas (kept alive
// as long as the store) and the stop request. The decision owns it and
// hands it, finished, to whoever reads the result.

#include "control/Stop_check.hpp"
#include "formula/Formula_factory.hpp"
#include "tableau/Eventuality_table.hpp"
#include "tableau/Graph.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"
#include "tableau/Vertex_table.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

struct store {
  store() = default;
  store(std::shared_ptr<formula_factory> formula_owner, stop_check stop_request)
      : formulas(std::move(formula_owner)), stop(std::move(stop_request)) {}
  // The graphs point at vertex_names: a store stays where it was made.
  store(const store&) = delete;
  store& operator=(const store&) = delete;

  // First, so destroyed last: the vertices' formula sets give their nodes
  // back to it.
  std::shared_ptr<formula_factory> formulas;
  // Polled by every step of the decision.
  stop_check stop;

  // Every vertex made in the run, by number; the graphs hold numbers.
  std::deque<vertex> vertices;
  // Their names, in the same order (the graphs sort successors by them).
  std::vector<std::string> vertex_names;

  tableau_graph tableau{&vertex_names};
  // Nothing is removed from the pre-tableau and no rule runs on it; once
  // kept (see keep_pretableau) it reads the tableau's edges, so it is
  // declared after the tableau, to be destroyed first.
  tableau_graph pretableau{&vertex_names, false};
  vertex_table prestate_table;
  vertex_table state_table;
  eventuality_table eventualities;

  // Adds a vertex record to the run and returns its number.
  vertex_id add_vertex(vertex v);
  const vertex& vertex_of(vertex_id v) const { return vertices[v]; }

  // "S1", "S2", ... and "P1", "P2", ..., each in the order asked.
  std::string new_state_name();
  std::string new_prestate_name();

  // States with the same number of moves share one description of their
  // move vectors.
  std::shared_ptr<const move_vector_space>
  move_vector_space_for(const agent_set& run_agents, move moves);

  // Keeps the pre-tableau as the tableau is now, at the end of the
  // construction: a view of its vertices that shares its edges.
  void keep_pretableau();

private:
  std::int64_t states_named_ = 0;
  std::int64_t prestates_named_ = 0;
  agent_set move_vector_agents_;
  std::map<move, std::shared_ptr<const move_vector_space>> move_vector_spaces_;
};

} // namespace vorn

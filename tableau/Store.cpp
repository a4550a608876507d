/*
 * Numbers and names the vertices of a run, and caches move vector spaces by move count for one
 * agent set at a time.
 */
#include "tableau/Store.hpp"

#include "tableau/Predicates.hpp"

namespace vorn {

vertex_id store::add_vertex(vertex v) {
  if (!v.eventualities_listed) {
    v.formulae.for_each([&](formula f) {
      if (is_eventuality(f))
        v.eventualities.push_back(f);
    });
    v.eventualities_listed = true;
  }
  // Must precede the move of v below; both tables grow together, so one number indexes both.
  vertex_names.push_back(v.name);
  vertices.push_back(std::move(v));
  return static_cast<vertex_id>(vertices.size() - 1);
}

std::string store::new_state_name() {
  return "S" + std::to_string(++states_named_);
}

std::string store::new_prestate_name() {
  return "P" + std::to_string(++prestates_named_);
}

std::shared_ptr<const move_vector_space>
store::move_vector_space_for(const agent_set& run_agents, move moves) {
  // Cached spaces embed their agents, so other agents void them; spaces already handed out live on
  // through their shared pointers.
  if (move_vector_agents_.root() != run_agents.root()) {
    move_vector_agents_ = run_agents;
    move_vector_spaces_.clear();
  }
  auto& space = move_vector_spaces_[moves];
  if (!space)
    space = std::make_shared<const move_vector_space>(
        move_vector_space::make(run_agents.elements(), moves));
  return space;
}

void store::keep_pretableau() { pretableau.view_of(tableau); }

} // namespace vorn

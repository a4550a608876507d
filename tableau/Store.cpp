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

std::shared_ptr<const movec_space>
store::movec_space_for(const agent_set& sigma, move moves) {
  if (movec_agents_.root() != sigma.root()) {
    movec_agents_ = sigma;
    movec_spaces_.clear();
  }
  auto& space = movec_spaces_[moves];
  if (!space)
    space = std::make_shared<const movec_space>(
        movec_space::make(sigma.elements(), moves));
  return space;
}

void store::copy_tableau_to_pretableau() {
  tableau.for_each_vertex([&](vertex_id v) {
    tableau.for_each_out_edge_unordered(v, [&](const auto& e) {
      pretableau.add_edge(v, e.lab, e.dest);
    });
  });
}

} // namespace vorn

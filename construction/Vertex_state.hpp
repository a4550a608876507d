#pragma once
// The construction loop and the decision procedure.

#include "formula/Formula.hpp"
#include "tableau/Global.hpp"

#include <ostream>
#include <utility>
#include <vector>

namespace vorn::Vertex_state {

std::pair<vertex_id, bool> get_or_create_state(const formula_set& F,
                                               const agent_set& sigma);
std::pair<vertex_id, bool> get_or_create_prestate(const formula_set& F);

// One expansion step each; they return the vertices they created, the most
// recently created first.
std::vector<vertex_id> cons_from_pre(const std::vector<vertex_id>& prestates,
                                     const agent_set& sigma);
std::vector<vertex_id> cons_from_states(const std::vector<vertex_id>& states,
                                        const agent_set& sigma);
// Alternates the two steps until one creates nothing.
void construct_state(std::vector<vertex_id> prestates, const agent_set& sigma);

// Decides the formula set; prints the two timing lines of the run.
bool is_satisfiable(const formula_set& F0, std::ostream& out);

} // namespace vorn::Vertex_state

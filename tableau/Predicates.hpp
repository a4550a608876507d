#pragma once
// The predicates on formulas that every phase asks.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"

namespace vorn {

agent_set agents_of(formula f);
agent_set agents_of_set(const formula_set& set);
bool is_primitive(const agent_set& run_agents, formula f);
bool is_inconsistent(const formula_set& set);
int eventuality_kind(formula f);
bool is_eventuality(formula f);
move move_of_agent(agent a, const move_vector& mv);

} // namespace vorn

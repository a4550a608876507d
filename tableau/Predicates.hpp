#pragma once
// The predicates on formulas that every phase asks.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"

namespace vorn {

agent_set search_agents(formula f);
agent_set search_agents_in_set(const formula_set& set);
bool is_primitive(const agent_set& sigma, formula f);
bool is_inconsistant(const formula_set& set);
int kind_of_eventuality(formula f);
bool is_eventuality(formula f);
move move_of_agent(agent a, const move_vector& mv);

} // namespace vorn

#pragma once
// An ATL formula of coalition logic as a CL problem, so that CL provers can
// be run on it. A formula is of coalition logic when its only temporal
// operator is X, apart from <<>>G around whole conjuncts of the top level
// (the clauses of every state).
//
// Each subformula that is not a literal gets a name of its own, d_1, d_2,
// ..., defined by clauses that say only "the name implies the subformula":
// the problem is satisfiable exactly when the formula is, over the same
// agents (every coalition of the formula occurs in a modal clause). Names
// with "_" are no proposition of a formula, so they never clash.

#include "problems/Cl_problem.hpp"

#include <string>
#include <string_view>
#include <variant>

namespace vorn::problems {

// The problem, or why there is none (a text that does not parse, or a
// formula with G, F or U elsewhere than the outer <<>>G).
std::variant<cl_problem, std::string>
cl_problem_of_formula(std::string_view formula_text);

} // namespace vorn::problems

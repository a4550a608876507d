/*
 * Gathers the agent numbers of the clause coalitions into one vector, sorted first because
 * std::unique drops only neighbouring duplicates.
 */
#include "problems/Cl_problem.hpp"

#include <algorithm>

namespace vorn::problems {

std::vector<cl_agent> agents_of(const cl_problem& problem) {
  std::vector<cl_agent> agents;
  for (const cl_clause& c : problem.clauses)
    agents.insert(agents.end(), c.coalition.begin(), c.coalition.end());
  std::sort(agents.begin(), agents.end());
  agents.erase(std::unique(agents.begin(), agents.end()), agents.end());
  return agents;
}

} // namespace vorn::problems

#pragma once
// A CL problem as an ATL formula: INIT /\ <<>>G (REST), where INIT holds the
// initial clauses and REST the others. [A]phi is <<A>>X phi and <A>phi is
// ~<<A>>X ~phi. The agents of an ATL formula are those that occur in it, so
// agents added beyond the problem's own (--agents) are named by a conjunct
// that is valid for any agents: <<k1,k2,...>>X (z9 \/ ~z9).

#include "problems/Cl_problem.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::problems {

// The proposition of a CL name, one-to-one. A proposition is a lowercase
// letter, then lowercase letters and digits; a name may also hold capitals
// and "_". Lowercase letters other than "z" and digits stay; "z" starts a
// pair: "z0" is "_", "z1" is "z", and "z" followed by a letter is that
// letter in capitals. So "t1" stays "t1", "t1_0" becomes "t1z00", "Zz"
// becomes "zzz1"; reading the pairs back gives the name.
std::string proposition_of_name(std::string_view name);

// The proposition of contradictions (the empty clause) and of the tautology
// that names added agents. It is no name's image: "z9" is no pair.
inline constexpr std::string_view reserved_proposition = "z9";

struct cl_translation {
  std::string formula;          // in the input syntax of vorn, one line
  std::vector<cl_agent> agents; // the agents it ranges over, ascending
};

// The formula of a problem over at least `agent_count` agents: the
// problem's own, then max+1, max+2, ... (1, 2, ... when it has none).
// Fails, with a message, when an added agent would pass max_cl_agent.
std::variant<cl_translation, std::string>
translate_cl_problem(const cl_problem& problem, std::size_t agent_count = 0);

} // namespace vorn::problems

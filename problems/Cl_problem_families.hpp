#pragma once
// Families of CL problems, written as CL provers read them, so that VORN and
// CL provers can be run on the very same inputs.

#include "problems/Cl_problem.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::problems {

// The pigeonhole principle in CL, unsatisfiable: n agents, n + 1 pigeons,
// n holes. "piHj" says that pigeon i is in hole j. Initially t0, and agent i
// can then force pigeon i into some hole at the next step; in every state
// pigeon n + 1 is in some hole and no two pigeons share a hole.
cl_problem pigeonhole_cl(long n);

// Random modal 3-CNF lifted to CL: t, and t implies `disjunctions`
// disjunctions of three modal literals, each <<A>>X c or ~<<A>>X c with A a
// subset of {1, 2} (the empty and the full one included) and c a clause of
// three literals over three distinct propositions of p1 ... p5. The same
// seed gives the same disjunctions on every machine.
struct modal_literal {
  bool negated = false;             // ~<<A>>X c
  std::vector<cl_agent> coalition;  // A
  std::vector<cl_literal> clause;   // c
};
std::vector<std::array<modal_literal, 3>>
random_3cnf_disjunctions(std::uint64_t seed, long disjunctions);

// The disjunctions as the formula "t ; t -> (... \/ ... \/ ...) ; ...".
std::string random_3cnf_formula(std::uint64_t seed, long disjunctions);

// The disjunctions as a CL problem, as the field writes them: "(i)t", then
// per disjunction the clause "~t|mi|mj|mk" of every state, where m1, m2, ...
// name the modal literals, defined by "mi->[A]c" or, for ~<<A>>X c, which is
// <A>~c, by "mi-><A>ci" with clauses "~ci|~l" for each literal l of c. It is
// satisfiable exactly when the formula is (names only imply what they name).
cl_problem random_3cnf_cl(std::uint64_t seed, long disjunctions);

} // namespace vorn::problems

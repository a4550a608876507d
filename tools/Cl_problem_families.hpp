#pragma once
// Families of CL problems, written as CL provers read them, so that VORN and
// CL provers can be run on the very same inputs.

#include "tools/Cl_problem.hpp"

#include <cstdint>

namespace vorn::tools {

// The pigeonhole principle in CL, unsatisfiable: n agents, n + 1 pigeons,
// n holes. "piHj" says that pigeon i is in hole j. Initially t0, and agent i
// can then force pigeon i into some hole at the next step; in every state
// pigeon n + 1 is in some hole and no two pigeons share a hole.
cl_problem pigeonhole_cl(long n);

// Random modal 3-CNF lifted to CL: initially t, and t implies `disjunctions`
// disjunctions of three modal literals, each <<A>>X c or ~<<A>>X c with A a
// subset of {1, 2} (the empty and the full one included) and c a clause of
// three literals over three distinct propositions of p1 ... p5. The modal
// literals are named m1, m2, ...; when the i-th is negative, ci names the
// conjunction ~c (<A>phi takes a clause). The same seed gives the same
// problem on every machine.
cl_problem random_3cnf_cl(std::uint64_t seed, long disjunctions);

} // namespace vorn::tools

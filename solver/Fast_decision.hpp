#pragma once
// The fast decision procedure: satisfiability of a formula set over exactly
// its own agents, with the verdicts of the exact tableau, without building
// every state and every move vector.
//
// Reentrant: `translate` (Closure.hpp) reads formula values and must run on
// the thread that owns them; `decide` reads only the closure and keeps all
// its data in the call, so decisions may run on several threads at once.

#include "control/Stop_check.hpp"
#include "solver/Closure.hpp"
#include "solver/Explored_model.hpp"
#include "solver/Fast_figures.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace vorn::solver {

struct fast_result {
  bool satisfiable = false;
  solver::figures figures;
  // With `with_model` and a satisfiable verdict: what a model is built
  // from, or else why there is none (the verdict stands).
  std::optional<explored_model> model;
  std::string model_problem;
};

// A model is asked for up front: its propositions come from the SAT
// solver, which lives only as long as the decision. Every SAT call polls
// stop (CaDiCaL too, during a long one), and Decision_stopped ends a
// decision that it stops.
fast_result decide(const closure& c, bool with_model = false,
                   const stop_check& stop = {});

} // namespace vorn::solver

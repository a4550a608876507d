#pragma once
// What a fast decision did: the figures that vorn-check reports. A header
// of its own, so that the embedding can name them in builds without the
// fast engine.

#include <cstddef>

namespace vorn::solver {

struct figures {
  std::size_t prestates = 0;    // distinct formula sets met
  std::size_t states = 0;       // distinct states found
  std::size_t sat_calls = 0;    // calls of the SAT solver
  std::size_t cache_hits = 0;   // prestates and states met again
  std::size_t eliminated = 0;   // states found dead
  std::size_t learnt = 0;       // clauses learnt from dead successor sets
  std::size_t rounds = 0;       // survivor computations
};

} // namespace vorn::solver

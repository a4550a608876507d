#pragma once
// The one-step rule of coalition logic. A state's next-time formulas are
// satisfiable together exactly when, for every family of its positive
// next-time formulas whose coalitions are pairwise disjoint, the bodies of
// the family hold in some successor, alone and together with the body of
// each negative next-time formula whose coalition contains every coalition
// of the family. Positive formulas of the empty coalition are disjoint from
// everything and join every family.
//
// A successor that satisfies a larger set satisfies every subset, so only
// maximal families are kept, and a family alone only when no negative
// formula can join it. These sets are exactly the successor sets that the
// move vectors of the state produce, up to subsets.

#include "solver/Closure.hpp"
#include "solver/Obligations.hpp"

#include <cstdint>
#include <vector>

namespace vorn::solver {

// What a set of next-time nodes demands of a successor: their bodies, each
// demanded by one of them; a body demanded twice counts as demanded by its
// own unfolding (the eventuality's), when that is one of them, for the
// survivors ask only such obligations to realise the eventuality.
obligation obligation_of(const closure& c,
                         const std::vector<std::int32_t>& nexts);

// Whether every formula of `inner` is in `outer`, demanded by the same
// next-time node: then `outer` asks for all that `inner` does, for
// eventualities too.
bool asks_all_of(const obligation& outer, const obligation& inner);
bool asks_all_of(obligation_ref outer, obligation_ref inner);

// `nexts`: the next and next_dual nodes that hold in a state. Returns its
// obligations, none a subset of another; a state without next-time formulas
// has the single empty obligation (some successor must exist).
obligation_list successor_obligations(const closure& c,
                                      const std::vector<std::int32_t>& nexts);

} // namespace vorn::solver

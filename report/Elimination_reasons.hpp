#pragma once
// The elimination trace in words: the names of phases and rules, and the
// reason of each removal as a sentence about the tableau.

#include "decision/Decision.hpp"
#include "tableau/Store.hpp"

#include <string>

namespace vorn::report {

// "prestate elimination" or "state elimination".
const char* phase_name(decision::elimination_phase phase);
// "prestate" for prestate elimination, else "E2" or "E3".
const char* rule_name(elimination::removal_cause cause);
// One sentence, e.g. "S4 is inconsistent: it holds both p and ~p, so it has
// no successor.", naming vertices as the listing of "vorn -v" does. Reads
// only what elimination leaves as it was: the pre-tableau and the vertex
// records.
std::string reason_of(const store& run, const elimination::removal& r);

} // namespace vorn::report

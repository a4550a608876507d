#pragma once
// The propositions that occur in formulas.

#include "formula/Formula.hpp"

#include <string>
#include <vector>

namespace vorn {

// The names of the propositions of f, ascending and each once.
std::vector<std::string> propositions_of(formula f);
// The names of the propositions of every member of set, ascending and each
// once.
std::vector<std::string> propositions_of(const formula_set& set);

} // namespace vorn

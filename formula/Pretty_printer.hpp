#pragma once
// Texts of formulas and formula sets, in web notation (HTML
// entities; the web text of a formula set is the identity of a vertex) and
// line notation (the input syntax).

#include "formula/Formula.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::pretty_printer {

// Whole-formula texts; computed once per formula and cached.
const std::string& string_of_formula(formula f);
const std::string& string_of_formula_line(formula f);
// The number of the web text of f (equal texts, equal numbers).
std::uint32_t web_text_id(formula f);

std::string string_of_formulae(const formula_set& set);
std::string string_of_formulae_line(const formula_set& set);

} // namespace vorn::pretty_printer

#pragma once
// Texts of formulas, agent sets, formula sets and move vectors, in web
// notation (HTML entities; the web text of a formula set is the identity of a
// vertex) and line notation (the input syntax), and the graph listings.

#include "formula/Formula.hpp"
#include "tableau/Modules.hpp"

#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn {
class tableau_graph;
struct vertex;
} // namespace vorn

namespace vorn::Pretty_printer {

std::string string_of_bool_inconst(bool inconsistant);

std::string string_of_agents(const agent_set& agents);
std::string string_of_agents_line(const agent_set& agents);

// Whole-formula texts; computed once per formula and cached.
const std::string& string_of_formula(formula f);
const std::string& string_of_formula_line(formula f);
// The number of the web text of f (equal texts, equal numbers).
std::uint32_t web_text_id(formula f);

std::string string_of_formulae(const formula_set& set);
std::string string_of_formulae_line(const formula_set& set);

// notation is "line" or "web"; both give the same text for move vectors.
std::string string_of_movec(const move_vector& mv, std::string_view notation);
std::string string_of_movecs(const std::vector<move_vector>& set,
                             std::string_view notation);
std::string string_of_movecs(const label& lab, std::string_view notation);

// The listing of a graph: names by first character, then by number.
std::vector<std::pair<std::string, vertex_id>>
sort_vertex_graph(const tableau_graph& g);
std::string string_of_state_line(const vertex& v);
void print_graph(std::ostream& out, const tableau_graph& g,
                 std::string_view notation);

} // namespace vorn::Pretty_printer

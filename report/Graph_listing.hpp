#pragma once
// Texts of vertices, move vectors and whole graphs: the listings of the
// pre-tableau and the tableau.

#include "tableau/Graph.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Store.hpp"
#include "tableau/Vertex.hpp"

#include <limits>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::report {

std::string string_of_consistency(bool inconsistent);

// notation is "line" or "web"; both give the same text for move vectors.
std::string string_of_move_vector(const move_vector& mv,
                                  std::string_view notation);
std::string string_of_move_vectors(const std::vector<move_vector>& set,
                                   std::string_view notation);
// With stop_after, the text ends after the first vector that takes it past
// that many characters (a state of many agents has millions of vectors).
std::string string_of_move_vectors(
    const label& lab, std::string_view notation,
    std::size_t stop_after = std::numeric_limits<std::size_t>::max());

// The listing of a graph: names by first character, then by number.
std::vector<std::pair<std::string, vertex_id>>
vertices_in_listing_order(const store& run, const tableau_graph& g);
std::string string_of_vertex_line(const vertex& v);
void print_graph(std::ostream& out, const store& run, const tableau_graph& g,
                 std::string_view notation);

} // namespace vorn::report

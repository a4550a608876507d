#pragma once
// Graphviz pictures of the pre-tableau and the tableau.

#include "embed/Vorn_embed.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vorn::formats {

// Edge labels longer than this many characters are shortened.
inline constexpr std::size_t longest_edge_label = 40;

// The move vectors of an edge as its label: whole when short, else the
// leading vectors that fit and the total count, "(0,1)(0,2)... 12 vectors".
// moves may hold only the leading vectors (see decide_options), as long as
// it is longer than longest_edge_label; count is the number of them all.
std::string edge_label(std::string_view moves, std::size_t count);

// A digraph named `name`: prestates as boxes, states as ellipses,
// inconsistent states red and dashed, the initial prestate bold and filled;
// each vertex labelled with its name and formula set, each edge with its
// move vectors. With the elimination trace, each vertex it names is drawn
// grey with its rule and round, its reason as the tooltip.
std::string
dot_of_graph(const embed::graph_snapshot& g, std::string_view name,
             const std::vector<embed::eliminated_vertex>* eliminated = nullptr);

} // namespace vorn::formats

#pragma once
// The listings of both graphs of a decision as "vorn -o -v" prints them
// after its verdict: the pre-tableau's heading and vertices, then the
// tableau's, each vertex with its line of successors.

#include "embed/Vorn_embed.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace vorn::web {

// The move-vector text the page keeps of each edge: enough for every edge
// of the graphs it draws, and bounded, since a state of many agents has
// millions of vectors.
inline constexpr std::size_t listing_moves_limit = std::size_t{1} << 14;

// The longest listing the page is given.
inline constexpr std::size_t longest_listing = std::size_t{1} << 22;

// The text, or nullopt when the decision holds no graphs, when an edge's
// move vectors were cut (decide_options::moves_text_limit) or when the text
// would be longer than longest_listing.
std::optional<std::string> listings_of_graphs(const embed::decision& d);

} // namespace vorn::web

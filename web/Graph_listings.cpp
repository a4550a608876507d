/*
 * Renders a decision's two graphs as one text, the pre-tableau before the tableau. Both are
 * appended to the same string, so the size limit covers them together with their headings. A
 * failure in either graph discards the whole text instead of returning a part.
 */
#include "web/Graph_listings.hpp"

#include "report/Graph_listing.hpp"

#include <algorithm>
#include <vector>

namespace vorn::web {
namespace {

// Whether an edge's text holds all of its move vectors.
bool whole_moves(const embed::graph_edge& e) {
  return static_cast<std::size_t>(
             std::count(e.moves.begin(), e.moves.end(), '(')) == e.move_count;
}

std::string vertex_line(const embed::graph_vertex& v) {
  std::string out = v.name;
  if (v.kind == embed::vertex_kind::state)
    out += " (" + report::string_of_consistency(v.inconsistent) + ") ";
  return out + ": " + v.formulae;
}

// Appends the listing of g; false once the text passes longest_listing or
// an edge's vectors are not all there.
bool append_listing(std::string& out, const embed::graph_snapshot& g) {
  // Groups the edges by source index in one pass, keeping their order in g.edges; the pointers
  // stay valid because g is not changed here.
  std::vector<std::vector<const embed::graph_edge*>> out_edges(
      g.vertices.size());
  for (const embed::graph_edge& e : g.edges)
    out_edges[e.source].push_back(&e);
  for (std::size_t v = 0; v < g.vertices.size(); ++v) {
    const embed::graph_vertex& vertex = g.vertices[v];
    const bool state = vertex.kind == embed::vertex_kind::state;
    out += vertex_line(vertex) + "\n   Succ: ";
    for (std::size_t k = 0; k < out_edges[v].size(); ++k) {
      const embed::graph_edge& e = *out_edges[v][k];
      // Only edges leaving a state print their moves, so cut vectors elsewhere do no harm.
      if (state && !whole_moves(e))
        return false;
      if (k > 0)
        out += " ; ";
      if (state)
        out += e.moves + "->";
      out += g.vertices[e.target].name;
    }
    out += '\n';
    // Tested after each whole vertex, so out can overshoot the limit by one vertex's text before
    // the listing is given up.
    if (out.size() > longest_listing)
      return false;
  }
  return true;
}

} // namespace

std::optional<std::string> listings_of_graphs(const embed::decision& d) {
  if (d.pretableau.vertices.empty())
    return std::nullopt;
  std::string out = "*\n* Pre-tableau \n**************\n\n";
  if (!append_listing(out, d.pretableau))
    return std::nullopt;
  // An empty tableau still gets this heading, with nothing under it.
  out += "*\n* Tableau \n**********\n\n";
  if (!append_listing(out, d.tableau))
    return std::nullopt;
  return out;
}

} // namespace vorn::web

/*
 * Builds the Graphviz text of a graph snapshot in one string: vertices first, then the edges,
 * which refer to them by position in g.vertices. An elimination trace becomes a lookup by vertex
 * name, and an entry found for a vertex changes that vertex's label, colours and tooltip.
 */
#include "formats/Dot_writer.hpp"

#include "formats/Text_escape.hpp"

#include <unordered_map>

namespace vorn::formats {
namespace {

std::string node_id(std::size_t index) { return "v" + std::to_string(index); }

std::string node_attributes(const embed::graph_vertex& v,
                            const embed::eliminated_vertex* removed) {
  std::string label = v.name;
  if (v.inconsistent)
    label += " (inconsistent)";
  if (removed)
    label += " removed by " + removed->rule + ", round " +
             std::to_string(removed->round);
  label += "\n" + v.formulae;
  std::string attrs = "label=" + dot_string(label);
  attrs += v.kind == embed::vertex_kind::prestate ? ", shape=box"
                                                  : ", shape=ellipse";
  // Removed vertices are grey; an inconsistent one keeps its red dashes.
  if (v.inconsistent)
    attrs += removed
                 ? ", color=red, fontcolor=gray40, style=\"dashed,filled\", "
                   "fillcolor=gray90"
                 : ", color=red, fontcolor=red, style=dashed";
  // In one attribute list a later style or fillcolor overrides an earlier one. The initial vertex
  // keeps its blue fill even when removed; its label and tooltip still tell of the removal.
  if (v.initial)
    attrs += ", penwidth=3, style=filled, fillcolor=lightblue";
  else if (removed && !v.inconsistent)
    attrs += ", style=filled, fillcolor=gray90, fontcolor=gray40";
  if (removed)
    attrs += ", tooltip=" + dot_string(removed->reason);
  return attrs;
}

} // namespace

std::string edge_label(std::string_view moves, std::size_t count) {
  if (moves.size() <= longest_edge_label)
    return std::string(moves);
  // Keep whole vectors: cut after the last ")" that fits.
  std::size_t cut = moves.rfind(')', longest_edge_label - 1);
  // The search starts at index 39, so at most 40 characters are kept: twelve vectors like "(0,1)"
  // take 60, the last ")" that fits is at 39, and eight vectors remain before "... 12 vectors". A
  // first vector too long to fit leaves only the count.
  std::string kept =
      cut == std::string_view::npos ? "" : std::string(moves.substr(0, cut + 1));
  return kept + "... " + std::to_string(count) + " vectors";
}

std::string
dot_of_graph(const embed::graph_snapshot& g, std::string_view name,
             const std::vector<embed::eliminated_vertex>* eliminated) {
  // The keys view the names inside eliminated, which must outlive the map. When a name occurs
  // twice, emplace keeps the first entry.
  std::unordered_map<std::string_view, const embed::eliminated_vertex*> removed;
  if (eliminated)
    for (const embed::eliminated_vertex& e : *eliminated)
      removed.emplace(e.vertex, &e);
  std::string out = "digraph " + dot_string(name) + " {\n";
  out += "  node [fontname=\"Helvetica\"];\n";
  out += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  for (std::size_t i = 0; i < g.vertices.size(); ++i) {
    auto found = removed.find(g.vertices[i].name);
    const auto* why = found == removed.end() ? nullptr : found->second;
    out +=
        "  " + node_id(i) + " [" + node_attributes(g.vertices[i], why) + "];\n";
  }
  for (const embed::graph_edge& e : g.edges) {
    out += "  " + node_id(e.source) + " -> " + node_id(e.target);
    if (!e.moves.empty())
      out += " [label=" + dot_string(edge_label(e.moves, e.move_count)) + "]";
    out += ";\n";
  }
  return out + "}\n";
}

} // namespace vorn::formats

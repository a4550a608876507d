/*
 * Builds the text of vertices, move vectors and whole graphs. print_graph takes the vertices in
 * listing order, writes the line of each and then its successors, putting move vectors before a
 * successor only when the source is a state. Edge labels hold encoded vectors, which are decoded
 * through the label's own space.
 */
#include "report/Graph_listing.hpp"

#include "formula/Pretty_printer.hpp"

#include <algorithm>

namespace vorn::report {

std::string string_of_consistency(bool inconsistent) {
  return inconsistent ? "Inconsistant" : "Consistant";
}

// Only the second member of each pair is written: seconds 0, 2, 1 give "0,2,1", and an empty
// vector gives "".
std::string string_of_move_vector(const move_vector& mv, std::string_view) {
  std::string out;
  for (std::size_t i = 0; i < mv.size(); ++i) {
    if (i > 0)
      out += ',';
    out += std::to_string(mv[i].second);
  }
  return out;
}

std::string string_of_move_vectors(const std::vector<move_vector>& set,
                                   std::string_view notation) {
  std::string out;
  for (const move_vector& mv : set) {
    out += '(';
    out += string_of_move_vector(mv, notation);
    out += ')';
  }
  return out;
}

std::string string_of_move_vectors(const label& lab,
                                   std::string_view notation,
                                   std::size_t stop_after) {
  std::string out;
  for (move_vector_code v : lab.vectors) {
    // The size is tested before a vector is added, so a label with vectors gives at least one.
    // With stop_after 5, "(0,1)" has exactly 5 characters and a second vector still follows.
    if (out.size() > stop_after)
      break;
    out += '(';
    out += string_of_move_vector(lab.space->decode(v), notation);
    out += ')';
  }
  return out;
}

std::vector<std::pair<std::string, vertex_id>>
vertices_in_listing_order(const store& run, const tableau_graph& g) {
  std::vector<std::pair<std::string, vertex_id>> entries;
  g.for_each_vertex([&](vertex_id v) {
    entries.emplace_back(run.vertex_of(v).name, v);
  });
  // First character as text, then the rest as a decimal number.
  auto number = [](const std::string& name) {
    // Compared as numbers, S2 comes before S10, which plain text order would reverse. std::stoull
    // throws when no digits follow the first character.
    return std::stoull(name.substr(1));
  };
  std::sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    if (a.first[0] != b.first[0])
      return a.first[0] < b.first[0];
    return number(a.first) < number(b.first);
  });
  return entries;
}

std::string string_of_vertex_line(const vertex& v) {
  std::string out = v.name;
  if (v.is_state())
    out += " (" + string_of_consistency(v.inconsistent) + ") ";
  out += ": ";
  out += pretty_printer::string_of_formulae_line(v.formulae);
  return out;
}

void print_graph(std::ostream& out, const store& run, const tableau_graph& g,
                 std::string_view notation) {
  for (const auto& entry : vertices_in_listing_order(run, g)) {
    const vertex_id v = entry.second;
    const vertex& record = run.vertex_of(v);
    out << string_of_vertex_line(record) << "\n   Succ: ";
    bool first = true;
    // Edges to one destination are listed together, each with the label of
    // the first of them (the lowest).
    label_ref lowest;
    vertex_id lowest_dest = 0;
    g.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      if (!first)
        out << " ; ";
      // This relies on edges to one destination arriving one after another, lowest label first.
      // Two edges to S3 labelled (0,0) and (0,1) are both printed as "(0,0)->S3".
      if (first || e.dest != lowest_dest) {
        lowest = e.lab;
        lowest_dest = e.dest;
      }
      first = false;
      if (record.is_state())
        out << string_of_move_vectors(*lowest, notation) << "->";
      out << run.vertex_of(e.dest).name;
    });
    out << '\n';
    out.flush();
  }
}

} // namespace vorn::report

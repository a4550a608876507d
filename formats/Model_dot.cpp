/*
 * Writes a game model as Graphviz text: one node per state, then for each state a pass over its
 * move vectors that groups them by successor, so that all moves to one state share an edge.
 * Shortening is left to edge_label, which needs the text gathered here to run past its limit
 * whenever vectors were left out.
 */
#include "formats/Model_dot.hpp"

#include "formats/Dot_writer.hpp"
#include "formats/Text_escape.hpp"

#include <map>

namespace vorn::formats {
namespace {

std::string node_id(std::size_t index) { return "s" + std::to_string(index); }

std::string node_attributes(const model::game_model& m, std::size_t s) {
  const model::model_state& st = m.states[s];
  std::string truths;
  for (std::size_t p : st.true_propositions)
    truths += (truths.empty() ? "" : ", ") + m.propositions[p];
  std::string label = std::to_string(s) + ": " + st.name + "\n" +
                      (truths.empty() ? "-" : truths);
  std::string attrs = "label=" + dot_string(label);
  if (s == m.initial)
    attrs += ", penwidth=3, style=filled, fillcolor=lightblue";
  return attrs;
}

// "(x1,...,xk)" for the move vector at index in a state with these moves.
std::string vector_text(const std::vector<std::uint64_t>& moves,
                        std::size_t index) {
  const std::vector<std::uint64_t> digits = model::move_vector_at(moves, index);
  std::string out = "(";
  for (std::size_t i = 0; i < digits.size(); ++i)
    out += (i ? "," : "") + std::to_string(digits[i]);
  return out + ")";
}

} // namespace

std::string dot_of_model(const model::game_model& m, std::string_view name) {
  std::string out = "digraph " + dot_string(name) + " {\n";
  out += "  node [fontname=\"Helvetica\"];\n";
  out += "  edge [fontname=\"Helvetica\", fontsize=10];\n";
  for (std::size_t s = 0; s < m.states.size(); ++s)
    out += "  " + node_id(s) + " [" + node_attributes(m, s) + "];\n";
  for (std::size_t s = 0; s < m.states.size(); ++s) {
    const model::model_state& st = m.states[s];
    // Per successor: its vectors, written only as far as the label shows
    // them (a state may have millions), and their count.
    std::map<std::size_t, std::pair<std::string, std::size_t>> moves_to;
    // A vector's position in st.next is also its index for vector_text. The map creates an empty
    // text and a zero count when a successor is first met.
    for (std::size_t v = 0; v < st.next.size(); ++v) {
      auto& [moves, count] = moves_to[st.next[v]];
      // The text stops growing once past 40 characters: with "(0,1)" the ninth vector brings it to
      // 45 and later ones only raise the count, so a text of 40 or fewer is complete.
      if (moves.size() <= longest_edge_label)
        moves += vector_text(st.moves, v);
      ++count;
    }
    // The map's order makes a state's edges come out by rising successor number.
    for (const auto& [t, moves] : moves_to) {
      out += "  " + node_id(s) + " -> " + node_id(t);
      if (moves_to.size() > 1)
        out += " [label=" + dot_string(edge_label(moves.first, moves.second)) +
               "]";
      out += ";\n";
    }
  }
  return out + "}\n";
}

} // namespace vorn::formats

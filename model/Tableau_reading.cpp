#include "model/Tableau_reading.hpp"

#include "tableau/Predicates.hpp"

#include <limits>
#include <unordered_map>

namespace vorn::model {
namespace {

constexpr std::size_t unread = std::numeric_limits<std::size_t>::max();

// The states of the tableau numbered in the order they are met, and the
// number and surviving states of each prestate, listed once.
class state_numbering {
public:
  explicit state_numbering(const store& run)
      : run_(run), number_(run.vertices.size(), unread) {}

  std::size_t count() const { return order_.size(); }
  vertex_id vertex_at(std::size_t i) const { return order_[i]; }

  std::size_t number_of(vertex_id state) {
    if (number_[state] == unread) {
      number_[state] = order_.size();
      order_.push_back(state);
    }
    return number_[state];
  }

  // The pre-tableau keeps every prestate with the edges to its states; the
  // tableau holds the states that survived. Prestates are numbered as they
  // are met.
  struct prestate_reading {
    std::size_t number;
    std::vector<vertex_id> states;
  };
  const prestate_reading& read_prestate(vertex_id prestate) {
    const auto emplaced =
        prestates_.try_emplace(prestate, prestate_reading{prestates_.size(), {}});
    prestate_reading& reading = emplaced.first->second;
    if (emplaced.second)
      run_.pretableau.for_each_out_edge(
          prestate, [&](const tableau_graph::out_edge& e) {
            if (run_.tableau.contains(e.dest))
              reading.states.push_back(e.dest);
          });
    return reading;
  }

private:
  const store& run_;
  std::vector<std::size_t> number_; // by vertex id
  std::vector<vertex_id> order_;
  std::unordered_map<vertex_id, prestate_reading> prestates_;
};

} // namespace

final_tableau read_final_tableau(const Decision::result& decided,
                                 const formula_set& input) {
  const store& run = *decided.run;
  final_tableau t;
  t.input = input;
  t.agents = agents_of_set(input).elements();
  state_numbering numbering(run);
  const std::vector<vertex_id>& initial =
      numbering.read_prestate(decided.initial).states;
  if (initial.empty())
    return t;
  t.initial = {numbering.number_of(initial.front())};
  // Reading a state numbers the states of its successors: the loop reads
  // every state reachable from the initial one, and no other.
  for (std::size_t i = 0; i < numbering.count(); ++i) {
    const vertex_id v = numbering.vertex_at(i);
    const vertex& rec = run.vertex_of(v);
    tableau_state st;
    st.name = rec.name;
    st.formulae = rec.formulae;
    st.eventualities = rec.eventualities;
    st.moves.assign(t.agents.size(),
                    rec.move_vectors ? rec.move_vectors->radix : 1);
    run.pretableau.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      const auto& reading = numbering.read_prestate(e.dest);
      tableau_successor next{reading.number, e.lab->vectors, {}};
      for (vertex_id u : reading.states)
        next.states.push_back(numbering.number_of(u));
      st.successors.push_back(std::move(next));
    });
    t.states.push_back(std::move(st));
  }
  return t;
}

} // namespace vorn::model

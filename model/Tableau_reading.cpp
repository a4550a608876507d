#include "model/Tableau_reading.hpp"

#include "model/Model_builder.hpp"
#include "model/Move_scheme.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <limits>
#include <span>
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

// The moves of one state (see Move_scheme.hpp) and, for each of their
// vectors, a vector of the tableau's that enforces and chooses the same
// next-time formulas. The tableau's agents all have moves 0 to radix - 1:
// move i < P names positive entry i, move P + j votes j, and the votes
// modulo N choose a negative entry; the scheme numbers the entries as the
// tableau does, so a tableau vector with the same names, the same voters
// and the same sum of votes modulo N does.
class state_moves {
public:
  state_moves(const vertex& rec, const std::vector<agent>& agents)
      : radix_(rec.move_vectors ? rec.move_vectors->radix : 1),
        positive_count_(static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, rec.positive_next_count))),
        negative_count_(static_cast<std::uint64_t>(
            std::max<std::int64_t>(0, rec.negative_next_count))),
        scheme_(split(rec, agents)) {}

  const move_scheme& scheme() const { return scheme_; }

  // The tableau's vector for vector v: the first voter carries the sum of
  // the votes, the others vote 0. Without negative entries an agent that
  // names nothing plays 0, naming an entry whose coalition lacks it.
  std::uint64_t tableau_vector(std::uint64_t v) const {
    const move_scheme::play p = scheme_.play_of(v);
    const std::uint64_t vote =
        negative_count_ == 0 ? 0 : p.vote_sum % negative_count_;
    std::uint64_t code = 0;
    bool voted = false;
    for (const std::optional<std::size_t>& named : p.named) {
      std::uint64_t digit = 0;
      if (named) {
        digit = *named;
      } else if (negative_count_ > 0) {
        digit = positive_count_ + (voted ? 0 : vote);
        voted = true;
      }
      code = code * radix_ + digit;
    }
    return code;
  }

private:
  static move_scheme split(const vertex& rec,
                           const std::vector<agent>& agents) {
    std::vector<coalition_flags> positive(static_cast<std::size_t>(
        std::max<std::int64_t>(0, rec.positive_next_count)));
    std::vector<coalition_flags> negative(static_cast<std::size_t>(
        std::max<std::int64_t>(0, rec.negative_next_count)));
    for (const next_time_entry& e : rec.next_time_entries) {
      const agent_set& coalition =
          e.positive() ? e.f.coalition() : e.f.sub().coalition();
      coalition_flags flags(agents.size());
      for (std::size_t a = 0; a < agents.size(); ++a)
        flags[a] = coalition.contains(agents[a]);
      (e.positive() ? positive[static_cast<std::size_t>(e.positive_index)]
                    : negative[static_cast<std::size_t>(e.negative_index)]) =
          std::move(flags);
    }
    return move_scheme(std::move(positive), std::move(negative),
                       agents.size());
  }

  std::uint64_t radix_, positive_count_, negative_count_;
  move_scheme scheme_;
};

// For each successor edge of the state (its label's tableau vectors), the
// vectors of the state's own moves whose tableau vector it holds; an edge
// that none of them takes gets none.
std::vector<std::vector<std::uint64_t>> vectors_by_edge(
    const state_moves& moves, const vertex& rec,
    const std::vector<std::span<const std::uint64_t>>& edge_vectors) {
  const std::uint64_t count =
      moves.scheme().vector_count(rec.move_vector_count());
  if (count == 0)
    throw construction_error("the state " + rec.name +
                             " has more move vectors than in the tableau");
  std::vector<std::vector<std::uint64_t>> out(edge_vectors.size());
  for (std::uint64_t v = 0; v < count; ++v) {
    const std::uint64_t code = moves.tableau_vector(v);
    auto holds = [&](std::span<const std::uint64_t> vectors) {
      return std::binary_search(vectors.begin(), vectors.end(), code);
    };
    auto it = std::find_if(edge_vectors.begin(), edge_vectors.end(), holds);
    if (it == edge_vectors.end())
      throw construction_error("the state " + rec.name +
                               " has a move vector without a successor");
    out[static_cast<std::size_t>(it - edge_vectors.begin())].push_back(v);
  }
  return out;
}

} // namespace

exact_tableau read_final_tableau(const vorn::decision::result& decided,
                                 const formula_set& input) {
  const store& run = *decided.run;
  exact_tableau out;
  final_tableau& t = out.tableau;
  t.input = input;
  t.agents = agents_of_set(input).elements();
  state_numbering numbering(run);
  const std::vector<vertex_id>& initial =
      numbering.read_prestate(decided.initial).states;
  if (initial.empty())
    return out;
  t.initial = {numbering.number_of(initial.front())};
  // Reading a state numbers the states of the successors its moves lead
  // to: the loop reads every state reachable from the initial one in the
  // model's moves, and no other.
  for (std::size_t i = 0; i < numbering.count(); ++i) {
    const vertex_id v = numbering.vertex_at(i);
    const vertex& rec = run.vertex_of(v);
    tableau_state st;
    st.name = rec.name;
    st.formulae = rec.formulae;
    st.eventualities = rec.eventualities;
    std::vector<const state_numbering::prestate_reading*> prestates;
    std::vector<std::span<const std::uint64_t>> edge_vectors;
    run.pretableau.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      prestates.push_back(&numbering.read_prestate(e.dest));
      edge_vectors.push_back(e.lab->vectors);
    });
    const state_moves moves(rec, t.agents);
    st.moves = moves.scheme().moves();
    std::vector<std::vector<std::uint64_t>> vectors =
        vectors_by_edge(moves, rec, edge_vectors);
    for (std::size_t g = 0; g < vectors.size(); ++g) {
      if (vectors[g].empty())
        continue;
      out.vector_lists.push_back(std::move(vectors[g]));
      tableau_successor next{prestates[g]->number, out.vector_lists.back(),
                             {}};
      for (vertex_id u : prestates[g]->states)
        next.states.push_back(numbering.number_of(u));
      st.successors.push_back(std::move(next));
    }
    t.states.push_back(std::move(st));
  }
  return out;
}

} // namespace vorn::model

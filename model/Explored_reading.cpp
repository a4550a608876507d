#include "model/Explored_reading.hpp"

#include "formula/Formula_factory.hpp"
#include "model/Model_builder.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <string>

namespace vorn::model {
namespace {

using solver::node;
using solver::node_kind;

// Move vectors beyond which a state is refused, as the model builder does.
constexpr std::uint64_t max_state_vectors = std::uint64_t{1} << 25;

formula negated(formula f) {
  return f.is(kind::Neg) ? f.sub() : formula::neg(f);
}

// The formula values of closure nodes, made once each.
class node_formulas {
public:
  node_formulas(const solver::closure& c, const std::vector<agent>& agents,
                formula_factory& factory)
      : c_(c), agents_(agents), factory_(factory), made_(c.nodes.size()),
        done_(c.nodes.size(), false) {}

  formula of(std::int32_t id) {
    const auto i = static_cast<std::size_t>(id);
    if (!done_[i]) {
      made_[i] = make(c_.nodes[i]);
      done_[i] = true;
    }
    return made_[i];
  }

  formula proposition(const std::string& name) { return factory_.prop(name); }

  agent_set coalition(const node& n) const {
    agent_set out;
    const solver::coalition_bits& bits = c_.coalitions[n.coalition];
    for (std::size_t a = 0; a < agents_.size(); ++a)
      if (bits.contains(a))
        out = out.insert(agents_[a]);
    return out;
  }

private:
  // Recursion follows the nesting of the input formula, as the closure's
  // own translation did.
  formula make(const node& n) {
    switch (n.kind) {
    case node_kind::truth:
      return factory_.top();
    case node_kind::falsity:
      return formula::neg(factory_.top());
    case node_kind::literal: {
      formula p = factory_.prop(c_.proposition_names[n.proposition]);
      return n.positive ? p : formula::neg(p);
    }
    case node_kind::conjunction:
      return formula::conjunction(of(n.first), of(n.second));
    case node_kind::disjunction:
      return formula::disjunction(of(n.first), of(n.second));
    case node_kind::next:
      return formula::next(coalition(n), of(n.first));
    case node_kind::next_dual:
      return formula::neg(formula::next(coalition(n), negated(of(n.first))));
    case node_kind::always:
      return formula::always(coalition(n), of(n.first));
    case node_kind::until:
      return formula::until(coalition(n), of(n.first), of(n.second));
    case node_kind::always_dual:
      return formula::neg(
          formula::always(coalition(n), negated(of(n.first))));
    case node_kind::until_dual:
      return formula::neg(formula::until(coalition(n), negated(of(n.first)),
                                         negated(of(n.second))));
    }
    return factory_.top();
  }

  const solver::closure& c_;
  const std::vector<agent>& agents_;
  formula_factory& factory_;
  std::vector<formula> made_;
  std::vector<bool> done_;
};

// The moves of one vertex, from its positive and negative next-time
// formulas: an agent's first moves name, one each, the positive formulas
// whose coalition holds it; its other moves are votes 0 to N - 1 for the N
// negative formulas. At least one move each.
class move_scheme {
public:
  move_scheme(const solver::closure& c, const std::vector<std::int32_t>& nexts,
              std::size_t agents)
      : c_(c), named_(agents), moves_(agents) {
    for (std::int32_t n : nexts)
      (node_at(n).kind == node_kind::next ? positives_ : negatives_)
          .push_back(n);
    for (std::size_t i = 0; i < positives_.size(); ++i)
      for (std::size_t a = 0; a < agents; ++a)
        if (coalition_of(positives_[i]).contains(a))
          named_[a].push_back(i);
    for (std::size_t a = 0; a < agents; ++a)
      moves_[a] = std::max<std::uint64_t>(1, named_[a].size() + negatives_.size());
  }

  const std::vector<std::uint64_t>& moves() const { return moves_; }

  // The product of the moves, or 0 past the limit.
  std::uint64_t vector_count() const {
    std::uint64_t count = 1;
    for (std::uint64_t m : moves_) {
      if (count > max_state_vectors / m)
        return 0;
      count *= m;
    }
    return count;
  }

  // What vector v enforces and chooses.
  solver::obligation demands(std::uint64_t v) const {
    return solver::obligation_of(c_, demanders(v));
  }

private:
  static constexpr std::size_t votes = static_cast<std::size_t>(-1);

  // The next-time nodes that vector v enforces and chooses: each positive
  // formula that every agent of its coalition names, and the negative one
  // the votes add up to when every agent outside its coalition votes.
  std::vector<std::int32_t> demanders(std::uint64_t v) const {
    const std::size_t agents = moves_.size();
    std::vector<std::size_t> named(agents, votes); // positive, or votes
    std::uint64_t vote_sum = 0;
    for (std::size_t a = agents; a-- > 0;) {
      const std::uint64_t move = v % moves_[a];
      v /= moves_[a];
      if (move < named_[a].size())
        named[a] = named_[a][move];
      else
        vote_sum += move - named_[a].size();
    }
    std::vector<std::int32_t> out;
    for (std::size_t i = 0; i < positives_.size(); ++i) {
      bool enforced = true;
      for (std::size_t a = 0; a < agents && enforced; ++a)
        enforced = !coalition_of(positives_[i]).contains(a) || named[a] == i;
      if (enforced)
        out.push_back(positives_[i]);
    }
    if (!negatives_.empty()) {
      const std::int32_t chosen = negatives_[vote_sum % negatives_.size()];
      bool outside_votes = true;
      for (std::size_t a = 0; a < agents && outside_votes; ++a)
        outside_votes =
            coalition_of(chosen).contains(a) || named[a] == votes;
      if (outside_votes)
        out.push_back(chosen);
    }
    return out;
  }

  const node& node_at(std::int32_t id) const {
    return c_.nodes[static_cast<std::size_t>(id)];
  }
  const solver::coalition_bits& coalition_of(std::int32_t id) const {
    return c_.coalitions[node_at(id).coalition];
  }

  const solver::closure& c_;
  std::vector<std::int32_t> positives_, negatives_;
  // Per agent: the positive formulas (indices) its first moves name.
  std::vector<std::vector<std::size_t>> named_;
  std::vector<std::uint64_t> moves_;
};

class reading {
public:
  reading(const solver::explored_model& sure, const solver::closure& c,
          const formula_set& input)
      : sure_(sure), c_(c),
        formulas_(c, out_.tableau.agents, factory_of(input)) {
    out_.tableau.agents = agents_of_set(input).elements();
    out_.tableau.input = input;
  }

  explored_tableau read() {
    for (std::size_t i = 0; i < sure_.vertices.size(); ++i)
      out_.tableau.states.push_back(state_of(i));
    if (!sure_.vertices.empty())
      out_.tableau.initial = {0};
    return std::move(out_);
  }

private:
  std::string name_of(const solver::explored_vertex& v) const {
    return "P" + std::to_string(v.prestate) + ":S" + std::to_string(v.state);
  }

  // The eventualities the vertex holds: those it postpones, those among its
  // prestate's formulas, and those that fulfil another it holds.
  std::vector<std::int32_t> held(const solver::explored_vertex& v) const {
    std::vector<char> in(c_.eventualities.size(), 0);
    std::vector<std::int32_t> todo(v.pending.begin(), v.pending.end());
    for (std::int32_t f : v.formulas)
      if (std::int32_t e = c_.nodes[static_cast<std::size_t>(f)].eventuality;
          e >= 0)
        todo.push_back(e);
    std::vector<std::int32_t> out;
    while (!todo.empty()) {
      const std::int32_t e = todo.back();
      todo.pop_back();
      if (in[static_cast<std::size_t>(e)])
        continue;
      in[static_cast<std::size_t>(e)] = 1;
      out.push_back(e);
      const std::int32_t goal =
          c_.eventualities[static_cast<std::size_t>(e)].fulfilment;
      const std::int32_t inner =
          c_.nodes[static_cast<std::size_t>(goal)].eventuality;
      if (inner >= 0 && !postpones(v, e))
        todo.push_back(inner);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  static bool postpones(const solver::explored_vertex& v, std::int32_t e) {
    return std::binary_search(v.pending.begin(), v.pending.end(), e);
  }

  // What model construction reads of the vertex: its true propositions,
  // the eventualities it holds and the goals of those it fulfils.
  formula_set formulae_of(const solver::explored_vertex& v,
                          const std::vector<formula>& eventualities,
                          const std::vector<std::int32_t>& held) {
    formula_set out;
    for (std::uint32_t p : v.true_propositions)
      out = out.insert(formulas_.proposition(c_.proposition_names[p]));
    for (std::size_t k = 0; k < held.size(); ++k) {
      out = out.insert(eventualities[k]);
      if (!postpones(v, held[k]))
        out = out.insert(goal_of(eventualities[k]));
    }
    return out;
  }

  std::span<const formula> listed(std::vector<formula> list) {
    out_.eventuality_lists.push_back(std::move(list));
    return out_.eventuality_lists.back();
  }

  tableau_state state_of(std::size_t i) {
    const solver::explored_vertex& v = sure_.vertices[i];
    tableau_state st;
    st.name = name_of(v);
    const std::vector<std::int32_t> held_numbers = held(v);
    std::vector<formula> eventualities;
    for (std::int32_t e : held_numbers)
      eventualities.push_back(formulas_.of(
          c_.eventualities[static_cast<std::size_t>(e)].node));
    st.formulae = formulae_of(v, eventualities, held_numbers);
    std::sort(eventualities.begin(), eventualities.end(),
              [](formula a, formula b) { return compare(a, b) < 0; });
    st.eventualities = listed(std::move(eventualities));
    const move_scheme scheme(c_, v.nexts, out_.tableau.agents.size());
    st.moves = scheme.moves();
    st.successors = successors_of(v, scheme);
    return st;
  }

  std::vector<tableau_successor>
  successors_of(const solver::explored_vertex& v, const move_scheme& scheme) {
    const std::uint64_t count = scheme.vector_count();
    if (count == 0)
      throw construction_error("the state " + name_of(v) +
                               " would have more than " +
                               std::to_string(max_state_vectors) +
                               " move vectors");
    std::vector<std::vector<std::uint64_t>> vectors(v.successors.size());
    for (std::uint64_t code = 0; code < count; ++code)
      vectors[successor_for(v, scheme.demands(code))].push_back(code);
    std::vector<tableau_successor> out;
    for (std::size_t g = 0; g < v.successors.size(); ++g) {
      if (vectors[g].empty())
        continue;
      const auto& next = v.successors[g];
      tableau_successor s;
      s.prestate = next.prestate;
      out_.vector_lists.push_back(std::move(vectors[g]));
      s.vectors = out_.vector_lists.back();
      s.states = next.vertices;
      out.push_back(std::move(s));
    }
    return out;
  }

  // The first obligation that asks for the demand as it is demanded (so
  // that an eventuality pursued by the vector is pursued there too), else
  // the smallest that holds its formulas.
  std::size_t successor_for(const solver::explored_vertex& v,
                            const solver::obligation& d) const {
    const auto& all = v.successors;
    for (std::size_t g = 0; g < all.size(); ++g)
      if (solver::asks_all_of(all[g].demand, d))
        return g;
    std::size_t best = all.size();
    for (std::size_t g = 0; g < all.size(); ++g) {
      const auto& formulas = all[g].demand.formulas;
      if (std::includes(formulas.begin(), formulas.end(), d.formulas.begin(),
                        d.formulas.end()) &&
          (best == all.size() ||
           formulas.size() < all[best].demand.formulas.size()))
        best = g;
    }
    if (best == all.size())
      throw construction_error("the state " + name_of(v) +
                               " has a move vector without a successor");
    return best;
  }

  const solver::explored_model& sure_;
  const solver::closure& c_;
  explored_tableau out_;
  node_formulas formulas_;
};

} // namespace

explored_tableau read_explored_tableau(const solver::explored_model& sure,
                                       const solver::closure& c,
                                       const formula_set& input) {
  return reading(sure, c, input).read();
}

} // namespace vorn::model

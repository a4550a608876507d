#include "model/Explored_reading.hpp"

#include "formula/Formula_factory.hpp"
#include "model/Model_builder.hpp"
#include "model/Move_scheme.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <unordered_map>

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
        done_(c.nodes.size(), false), propositions_(c.proposition_names.size()),
        propositions_made_(c.proposition_names.size(), false) {}

  formula of(std::int32_t id) {
    const auto i = static_cast<std::size_t>(id);
    if (!done_[i]) {
      made_[i] = make(c_.nodes[i]);
      done_[i] = true;
    }
    return made_[i];
  }

  // Proposition p (a closure number), looked up by its name once: a large
  // model asks for each of them at most of its states.
  formula proposition(std::uint32_t p) {
    if (!propositions_made_[p]) {
      propositions_[p] = factory_.prop(c_.proposition_names[p]);
      propositions_made_[p] = true;
    }
    return propositions_[p];
  }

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
  std::vector<formula> propositions_;
  std::vector<bool> propositions_made_;
};

// The moves of vertices (see Move_scheme.hpp): a scheme depends only on the
// coalitions of a vertex's positive and negative next-time formulas, in
// order, and is made once for each such list (the vertices of a large model
// share a few).
class move_schemes {
public:
  move_schemes(const solver::closure& c, std::size_t agents)
      : c_(c), agents_(agents) {}

  const move_scheme& of(std::span<const std::int32_t> nexts) {
    key_.clear();
    for (std::int32_t n : nexts) {
      const node& x = c_.nodes[static_cast<std::size_t>(n)];
      key_.push_back(2 * static_cast<std::int64_t>(x.coalition) +
                     (x.kind == node_kind::next ? 0 : 1));
    }
    auto it = made_.find(key_);
    if (it == made_.end())
      it = made_.emplace(key_, make(nexts)).first;
    return it->second;
  }

private:
  move_scheme make(std::span<const std::int32_t> nexts) const {
    std::vector<coalition_flags> positive, negative;
    for (std::int32_t n : nexts) {
      const node& x = c_.nodes[static_cast<std::size_t>(n)];
      coalition_flags flags(agents_);
      for (std::size_t a = 0; a < agents_; ++a)
        flags[a] = c_.coalitions[x.coalition].contains(a);
      (x.kind == node_kind::next ? positive : negative)
          .push_back(std::move(flags));
    }
    return move_scheme(std::move(positive), std::move(negative), agents_);
  }

  const solver::closure& c_;
  const std::size_t agents_;
  std::vector<std::int64_t> key_;
  std::map<std::vector<std::int64_t>, move_scheme> made_;
};

// The moves of one vertex, with the next-time nodes of its formulas.
class vertex_moves {
public:
  vertex_moves(const solver::closure& c, std::span<const std::int32_t> nexts,
               move_schemes& schemes)
      : c_(c), scheme_(schemes.of(nexts)) {
    positives_.reserve(nexts.size());
    for (std::int32_t n : nexts)
      (c.nodes[static_cast<std::size_t>(n)].kind == node_kind::next
           ? positives_
           : negatives_)
          .push_back(n);
  }

  const move_scheme& scheme() const { return scheme_; }

  // What vector v enforces and chooses.
  solver::obligation demands(std::uint64_t v) const {
    const move_scheme::demand d = scheme_.demand_of(v);
    std::vector<std::int32_t> demanders;
    demanders.reserve(d.positives.size() + 1);
    for (std::size_t i : d.positives)
      demanders.push_back(positives_[i]);
    if (d.negative)
      demanders.push_back(negatives_[*d.negative]);
    return solver::obligation_of(c_, demanders);
  }

private:
  const solver::closure& c_;
  const move_scheme& scheme_;
  std::vector<std::int32_t> positives_, negatives_; // nodes, as the scheme's
};

class reading {
public:
  reading(const solver::explored_model& sure, const solver::closure& c,
          const formula_set& input)
      : sure_(sure), c_(c),
        formulas_(c, out_.tableau.agents, factory_of(input)),
        schemes_(c, agents_of_set(input).elements().size()) {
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
    const std::span<const std::int32_t> pending = sure_.pending(v);
    std::vector<std::int32_t> todo(pending.begin(), pending.end());
    for (std::int32_t f : sure_.formulas(v))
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

  bool postpones(const solver::explored_vertex& v, std::int32_t e) const {
    const std::span<const std::int32_t> pending = sure_.pending(v);
    return std::binary_search(pending.begin(), pending.end(), e);
  }

  // What model construction reads of the vertex: its true propositions,
  // the eventualities it holds and the goals of those it fulfils.
  formula_set formulae_of(const solver::explored_vertex& v,
                          const std::vector<formula>& eventualities,
                          const std::vector<std::int32_t>& held) {
    formula_set out;
    for (std::uint32_t p : sure_.true_propositions(v))
      out = out.insert(formulas_.proposition(p));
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
    const vertex_moves moves(c_, sure_.nexts(v), schemes_);
    st.moves = moves.scheme().moves();
    st.successors = successors_of(v, moves);
    return st;
  }

  std::vector<tableau_successor>
  successors_of(const solver::explored_vertex& v, const vertex_moves& moves) {
    const std::uint64_t count = moves.scheme().vector_count(max_state_vectors);
    if (count == 0)
      throw construction_error("the state " + name_of(v) +
                               " would have more than " +
                               std::to_string(max_state_vectors) +
                               " move vectors");
    const auto successors = sure_.successors(v);
    std::vector<std::vector<std::uint64_t>> vectors(successors.size());
    const obligations_by_formula index(sure_, v);
    for (std::uint64_t code = 0; code < count; ++code)
      vectors[successor_for(v, index, moves.demands(code))].push_back(code);
    std::vector<tableau_successor> out;
    for (std::size_t g = 0; g < successors.size(); ++g) {
      if (vectors[g].empty())
        continue;
      const solver::explored_successor& next = successors[g];
      tableau_successor s;
      s.prestate = next.prestate;
      out_.vector_lists.push_back(std::move(vectors[g]));
      s.vectors = out_.vector_lists.back();
      const auto vertices = sure_.vertices_of(next);
      s.states.assign(vertices.begin(), vertices.end());
      out.push_back(std::move(s));
    }
    return out;
  }

  // The obligations of a vertex by the formulas they hold: a demand is
  // matched only against those that hold its first formula, which every
  // match does (a state may have as many obligations as move vectors).
  // A vertex with few obligations tries them all: the index would cost
  // more than it saves, at every vertex of a model of many states.
  class obligations_by_formula {
  public:
    obligations_by_formula(const solver::explored_model& m,
                           const solver::explored_vertex& v) {
      const auto successors = m.successors(v);
      all_.resize(successors.size());
      for (std::size_t g = 0; g < all_.size(); ++g)
        all_[g] = g;
      indexed_ = successors.size() > few_obligations;
      if (indexed_)
        for (std::size_t g = 0; g < successors.size(); ++g)
          for (std::int32_t f : m.demand(successors[g]).formulas)
            holding_[f].push_back(g);
    }
    // Ascending.
    const std::vector<std::size_t>& candidates(
        const solver::obligation& d) const {
      if (d.formulas.empty() || !indexed_)
        return all_;
      auto it = holding_.find(d.formulas.front());
      return it == holding_.end() ? none_ : it->second;
    }

  private:
    static constexpr std::size_t few_obligations = 8;
    bool indexed_ = false;
    std::unordered_map<std::int32_t, std::vector<std::size_t>> holding_;
    std::vector<std::size_t> all_, none_;
  };

  // The first obligation that asks for the demand as it is demanded (so
  // that an eventuality pursued by the vector is pursued there too), else
  // the smallest that holds its formulas.
  std::size_t successor_for(const solver::explored_vertex& v,
                            const obligations_by_formula& index,
                            const solver::obligation& d) const {
    const auto all = sure_.successors(v);
    const std::vector<std::size_t>& candidates = index.candidates(d);
    for (std::size_t g : candidates)
      if (solver::asks_all_of(sure_.demand(all[g]),
                              {d.formulas, d.demanded_by}))
        return g;
    std::size_t best = all.size();
    for (std::size_t g : candidates) {
      const auto formulas = sure_.demand(all[g]).formulas;
      if (std::includes(formulas.begin(), formulas.end(), d.formulas.begin(),
                        d.formulas.end()) &&
          (best == all.size() ||
           formulas.size() < sure_.demand(all[best]).formulas.size()))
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
  move_schemes schemes_;
};

} // namespace

explored_tableau read_explored_tableau(const solver::explored_model& sure,
                                       const solver::closure& c,
                                       const formula_set& input) {
  return reading(sure, c, input).read();
}

} // namespace vorn::model

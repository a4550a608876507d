#include "model/Model_builder.hpp"

#include "formula/Pretty_printer.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <set>
#include <unordered_map>

namespace vorn::model {
namespace {

constexpr std::uint32_t no_rank = std::numeric_limits<std::uint32_t>::max();
// Successor entries beyond which a model is refused rather than built: a
// state with many agents and next-time formulas has very many move vectors.
constexpr std::size_t max_model_vectors = std::size_t{1} << 25;

bool is_eventuality(formula f) {
  return f.is(kind::Until) ||
         (f.is(kind::Neg) && f.sub().is(kind::Always));
}

// The formula whose presence fulfils the eventuality at once.
formula goal_of(formula eventuality) {
  return eventuality.is(kind::Until) ? eventuality.right()
                                     : formula::neg(eventuality.sub().sub());
}

struct node_hash {
  std::size_t operator()(formula f) const { return f.id(); }
};

// The eventualities of the tableau in formula order, with their numbers.
class eventuality_order {
public:
  explicit eventuality_order(const final_tableau& t) {
    std::set<formula, bool (*)(formula, formula)> all(
        [](formula a, formula b) { return compare(a, b) < 0; });
    for (const tableau_state& s : t.states)
      s.formulae.for_each([&](formula f) {
        if (is_eventuality(f))
          all.insert(f);
      });
    list_.assign(all.begin(), all.end());
    for (std::size_t i = 0; i < list_.size(); ++i)
      number_.emplace(list_[i], i);
  }
  std::size_t size() const { return list_.size(); }
  formula at(std::size_t i) const { return list_[i]; }
  std::size_t number_of(formula f) const { return number_.at(f); }

private:
  std::vector<formula> list_;
  std::unordered_map<formula, std::size_t, node_hash> number_;
};

// The rank of each state for one eventuality, by rounds of the least
// fixpoint: a state is ranked once every successor prestate that carries
// the eventuality has a ranked state, one above the last such rank met.
// States are met in rank order, so that is the largest of the lowest.
std::vector<std::uint32_t> ranks_for(const final_tableau& t, formula e) {
  const std::size_t n = t.states.size();
  const formula goal = goal_of(e);
  std::vector<std::uint32_t> rank(n, no_rank);
  // waiting[s]: carrying prestates of s without a ranked state yet.
  std::vector<std::size_t> waiting(n, 0);
  // watchers[u]: (s, successor number) pairs waiting for u to be ranked.
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> watchers(n);
  std::vector<std::vector<bool>> met(n);
  std::deque<std::size_t> ranked;
  for (std::size_t s = 0; s < n; ++s) {
    const tableau_state& st = t.states[s];
    if (!st.formulae.contains(e))
      continue;
    if (st.formulae.contains(goal)) {
      rank[s] = 0;
      ranked.push_back(s);
      continue;
    }
    met[s].assign(st.successors.size(), false);
    for (std::size_t g = 0; g < st.successors.size(); ++g) {
      if (!st.successors[g].formulae.contains(e))
        continue;
      ++waiting[s];
      for (std::size_t u : st.successors[g].states)
        watchers[u].push_back({s, g});
    }
    if (waiting[s] == 0) { // nothing carries it on: realised vacuously
      rank[s] = 1;
      ranked.push_back(s);
    }
  }
  while (!ranked.empty()) {
    std::size_t u = ranked.front();
    ranked.pop_front();
    for (auto [s, g] : watchers[u]) {
      if (rank[s] != no_rank || met[s][g])
        continue;
      met[s][g] = true;
      if (--waiting[s] == 0) {
        rank[s] = rank[u] + 1;
        ranked.push_back(s);
      }
    }
  }
  return rank;
}

class builder {
public:
  explicit builder(const final_tableau& t) : t_(t), order_(t) {
    const std::size_t e_count = order_.size();
    ranks_.reserve(e_count);
    for (std::size_t i = 0; i < e_count; ++i)
      ranks_.push_back(ranks_for(t, order_.at(i)));
    pending_.resize(t.states.size());
    for (std::size_t s = 0; s < t.states.size(); ++s)
      for (std::size_t i = 0; i < e_count; ++i)
        if (ranks_[i][s] != 0 && t.states[s].formulae.contains(order_.at(i)))
          pending_[s].push_back(i);
  }

  game_model build() {
    game_model m;
    m.agents = t_.agents;
    m.propositions = propositions_of(t_.input);
    const std::size_t first = t_.initial.at(0);
    m.initial = model_state_of(first, pursued(first, 0));
    for (std::size_t k = 0; k < pairs_.size(); ++k)
      m.states.push_back(make_state(k, m.propositions));
    return m;
  }

private:
  std::size_t none() const { return order_.size(); }

  // The first eventuality at or after i, cyclically, that s has pending.
  std::size_t pursued(std::size_t s, std::size_t i) const {
    const std::vector<std::size_t>& p = pending_[s];
    if (p.empty())
      return none();
    auto it = std::lower_bound(p.begin(), p.end(), i);
    return it == p.end() ? p.front() : *it;
  }

  std::size_t model_state_of(std::size_t s, std::size_t i) {
    const std::uint64_t key = s * (order_.size() + 1) + i;
    auto [it, added] = index_.try_emplace(key, pairs_.size());
    if (added)
      pairs_.push_back({s, i});
    return it->second;
  }

  // The successor of one successor prestate of s while pursuing i.
  std::size_t successor(std::size_t s, std::size_t i,
                        const tableau_successor& next) {
    if (i != none() && next.formulae.contains(order_.at(i))) {
      const std::vector<std::uint32_t>& rank = ranks_[i];
      std::size_t best = next.states.front();
      for (std::size_t u : next.states)
        if (rank[u] < rank[best])
          best = u;
      if (rank[s] == no_rank || rank[best] >= rank[s])
        throw construction_error(
            "the state " + t_.states[s].name + " holds the eventuality " +
            Pretty_printer::string_of_formula_line(order_.at(i)) +
            " but no choice of successors realises it");
      return model_state_of(best, pursued(best, i));
    }
    std::size_t u = next.states.front();
    std::size_t after = i == none() ? 0 : (i + 1) % order_.size();
    return model_state_of(u, pursued(u, after));
  }

  model_state make_state(std::size_t k, const std::vector<std::string>& props) {
    auto [s, i] = pairs_[k];
    const tableau_state& st = t_.states[s];
    model_state out;
    out.name = st.name + (i == none() ? "" : "." + std::to_string(i));
    for (std::size_t p = 0; p < props.size(); ++p)
      if (st.formulae.contains(formula::prop(props[p])))
        out.true_propositions.push_back(p);
    out.moves.assign(t_.agents.size(), st.moves);
    std::size_t count = 1;
    for (std::size_t a = 0; a < t_.agents.size(); ++a) {
      if (count > max_model_vectors / st.moves)
        throw construction_error("the model would have more than " +
                                 std::to_string(max_model_vectors) +
                                 " move vectors");
      count *= st.moves;
    }
    vectors_ += count;
    if (vectors_ > max_model_vectors)
      throw construction_error("the model would have more than " +
                               std::to_string(max_model_vectors) +
                               " move vectors");
    out.next.assign(count, 0);
    std::vector<bool> covered(count, false);
    for (const tableau_successor& next : st.successors) {
      std::size_t target = successor(s, i, next);
      for (std::uint64_t v : next.vectors) {
        out.next.at(v) = target;
        covered[v] = true;
      }
    }
    if (std::find(covered.begin(), covered.end(), false) != covered.end())
      throw construction_error("the state " + st.name +
                               " has a move vector without a successor");
    return out;
  }

  static std::vector<std::string> propositions_of(const formula_set& input) {
    std::set<std::string> names;
    std::vector<formula> stack = input.elements();
    while (!stack.empty()) {
      formula f = stack.back();
      stack.pop_back();
      switch (f.get_kind()) {
      case kind::Prop:
        names.insert(f.name());
        break;
      case kind::Neg:
      case kind::Next:
      case kind::Always:
        stack.push_back(f.sub());
        break;
      case kind::And:
      case kind::Or:
      case kind::Until:
        stack.push_back(f.left());
        stack.push_back(f.right());
        break;
      default:
        break;
      }
    }
    return {names.begin(), names.end()};
  }

  const final_tableau& t_;
  eventuality_order order_;
  std::vector<std::vector<std::uint32_t>> ranks_; // by eventuality, state
  std::vector<std::vector<std::size_t>> pending_; // by state, ascending
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::size_t vectors_ = 0; // successor entries made so far
};

} // namespace

game_model build_model(const final_tableau& t) {
  if (t.initial.empty())
    throw construction_error("the tableau has no initial state");
  return builder(t).build();
}

} // namespace vorn::model

#include "model/Model_builder.hpp"

#include "formula/Pretty_printer.hpp"
#include "formula/Propositions.hpp"

#include <algorithm>
#include <deque>
#include <limits>
#include <unordered_map>

namespace vorn::model {
namespace {

constexpr std::uint32_t no_rank = std::numeric_limits<std::uint32_t>::max();
// Successor entries beyond which a model is refused rather than built: a
// state with many agents and next-time formulas has very many move vectors.
constexpr std::size_t max_model_vectors = std::size_t{1} << 25;

// The formula whose presence fulfils the eventuality at once.
formula goal_of(formula eventuality) {
  return eventuality.is(kind::Until) ? eventuality.right()
                                     : formula::neg(eventuality.sub().sub());
}

// Eventuality numbers, ascending.
using eventuality_list = std::vector<std::uint32_t>;

// Values by formula creation number, for the formulas met: a lookup costs
// no walk down a formula, as the formula order would.
template <class T> class by_formula {
public:
  explicit by_formula(T absent) : absent_(absent) {}
  T operator[](formula f) const {
    return f.id() < values_.size() ? values_[f.id()] : absent_;
  }
  T& at(formula f) {
    if (f.id() >= values_.size())
      values_.resize(std::size_t{f.id()} + 1, absent_);
    return values_[f.id()];
  }

private:
  T absent_;
  std::vector<T> values_;
};

// The eventualities of the tableau, numbered in formula order; which of
// them each state holds and has fulfilled; the prestates that carry each,
// and the prestates each state belongs to. Built from the eventuality
// lists, so the work grows with the tableau, not with states times
// eventualities.
class eventuality_index {
public:
  explicit eventuality_index(const final_tableau& t)
      : number_(not_numbered), held_(t.states.size()),
        fulfilled_(t.states.size()), parents_(t.states.size()) {
    number_eventualities(t);
    for (std::size_t s = 0; s < t.states.size(); ++s)
      find_fulfilled(t.states[s], s);
    carriers_.resize(list_.size());
    std::vector<bool> met;
    for (const tableau_state& st : t.states)
      for (const tableau_successor& next : st.successors) {
        if (next.prestate >= met.size()) {
          met.resize(next.prestate + 1, false);
          carried_.resize(next.prestate + 1);
        }
        if (met[next.prestate])
          continue;
        met[next.prestate] = true;
        carried_[next.prestate] = numbers_of(next.eventualities);
        for (std::uint32_t i : carried_[next.prestate])
          carriers_[i].push_back(next.prestate);
        for (std::size_t u : next.states)
          parents_[u].push_back(next.prestate);
      }
  }

  std::size_t size() const { return list_.size(); }
  formula at(std::size_t i) const { return list_[i]; }
  std::size_t prestate_count() const { return carried_.size(); }
  // The eventualities state s holds.
  const eventuality_list& held_by(std::size_t s) const { return held_[s]; }
  // Whether state s holds the formula that fulfils its k-th held
  // eventuality.
  bool fulfilled(std::size_t s, std::size_t k) const {
    return fulfilled_[s][k];
  }
  // Whether the prestate numbered p carries eventuality i.
  bool carries(std::size_t p, std::size_t i) const {
    const eventuality_list& l = carried_[p];
    return std::binary_search(l.begin(), l.end(), i);
  }
  // The prestates that carry eventuality i.
  const std::vector<std::size_t>& carriers_of(std::size_t i) const {
    return carriers_[i];
  }
  // The prestates whose states include state u.
  const std::vector<std::size_t>& parents_of(std::size_t u) const {
    return parents_[u];
  }

private:
  static constexpr std::uint32_t not_numbered =
      std::numeric_limits<std::uint32_t>::max();

  void number_eventualities(const final_tableau& t) {
    for (const tableau_state& st : t.states)
      for (formula f : st.eventualities)
        if (number_[f] == not_numbered) {
          number_.at(f) = 0; // met; numbered below
          list_.push_back(f);
        }
    std::sort(list_.begin(), list_.end(),
              [](formula a, formula b) { return compare(a, b) < 0; });
    for (std::size_t i = 0; i < list_.size(); ++i)
      number_.at(list_[i]) = static_cast<std::uint32_t>(i);
    for (std::size_t s = 0; s < t.states.size(); ++s)
      held_[s] = numbers_of(t.states[s].eventualities);
  }

  // A goal that is an eventuality itself (as in nested untils) is looked up
  // among the held ones; another is looked for in the set.
  void find_fulfilled(const tableau_state& st, std::size_t s) {
    const eventuality_list& held = held_[s];
    fulfilled_[s].resize(held.size());
    for (std::size_t k = 0; k < held.size(); ++k) {
      const formula goal = goal_of(list_[held[k]]);
      const std::uint32_t g = number_[goal];
      fulfilled_[s][k] =
          g != not_numbered ? std::binary_search(held.begin(), held.end(), g)
                            : st.formulae.contains(goal);
    }
  }

  eventuality_list numbers_of(std::span<const formula> fs) const {
    eventuality_list out;
    for (formula f : fs)
      if (std::uint32_t i = number_[f]; i != not_numbered)
        out.push_back(i);
    // Lists in formula order give ascending numbers already.
    if (!std::is_sorted(out.begin(), out.end()))
      std::sort(out.begin(), out.end());
    return out;
  }

  std::vector<formula> list_;
  by_formula<std::uint32_t> number_;
  std::vector<eventuality_list> held_;         // by state
  std::vector<std::vector<bool>> fulfilled_;   // by state, as held_
  std::vector<eventuality_list> carried_;          // by prestate
  std::vector<std::vector<std::size_t>> carriers_; // by eventuality
  std::vector<std::vector<std::size_t>> parents_;  // by state
};

// The rank of each state for each eventuality it holds, aligned with
// eventuality_index::held_by.
class eventuality_ranks {
public:
  eventuality_ranks(const final_tableau& t, const eventuality_index& e)
      : t_(t), e_(e), rank_(t.states.size()), waiters_(e.prestate_count()),
        carrying_(e.prestate_count(), 0), reached_(e.prestate_count(), 0) {
    // holders[i]: the states that hold eventuality i, with its place in
    // their held lists.
    std::vector<std::vector<std::pair<std::size_t, std::size_t>>> holders(
        e.size());
    for (std::size_t s = 0; s < t.states.size(); ++s) {
      const eventuality_list& held = e.held_by(s);
      rank_[s].assign(held.size(), no_rank);
      for (std::size_t k = 0; k < held.size(); ++k)
        holders[held[k]].push_back({s, k});
    }
    for (std::size_t i = 0; i < e.size(); ++i)
      rank_holders(i, holders[i]);
  }

  // The rank of s for its k-th held eventuality.
  std::uint32_t of_held(std::size_t s, std::size_t k) const {
    return rank_[s][k];
  }
  // no_rank when s does not hold i or cannot realise it.
  std::uint32_t of(std::size_t s, std::size_t i) const {
    const eventuality_list& held = e_.held_by(s);
    auto it = std::lower_bound(held.begin(), held.end(), i);
    if (it == held.end() || *it != i)
      return no_rank;
    return rank_[s][static_cast<std::size_t>(it - held.begin())];
  }

private:
  // The rank of each holder of eventuality i, by rounds of the least
  // fixpoint: a holder is ranked once every successor prestate that carries
  // i has a ranked state, one above the rank of the last such state met.
  // Holders are met in rank order (a queue of ranks in order, each new one
  // one above the rank taken out), so the first ranked state of a prestate
  // has its lowest rank, and the holder's rank is one above the largest of
  // these lowest ranks: every carrying prestate has a state ranked below.
  void rank_holders(
      std::size_t i,
      const std::vector<std::pair<std::size_t, std::size_t>>& holders) {
    const std::size_t n = holders.size();
    const std::uint32_t stamp = static_cast<std::uint32_t>(i + 1);
    for (std::size_t p : e_.carriers_of(i))
      carrying_[p] = stamp;
    std::vector<std::uint32_t> rank(n, no_rank);
    // waiting[h]: carrying prestates of holder h without a ranked state yet.
    std::vector<std::size_t> waiting(n, 0);
    std::vector<std::size_t> touched; // prestates with waiters
    // Ranks 0 first, then 1: the queue keeps its ranks in order.
    std::deque<std::size_t> ranked;
    std::vector<std::size_t> vacuous;
    for (std::size_t h = 0; h < n; ++h) {
      const auto [s, k] = holders[h];
      if (e_.fulfilled(s, k)) {
        rank[h] = 0;
        ranked.push_back(h);
        continue;
      }
      for (const tableau_successor& next : t_.states[s].successors) {
        if (carrying_[next.prestate] != stamp)
          continue;
        ++waiting[h];
        if (waiters_[next.prestate].empty())
          touched.push_back(next.prestate);
        waiters_[next.prestate].push_back(h);
      }
      if (waiting[h] == 0) { // nothing carries it on: realised vacuously
        rank[h] = 1;
        vacuous.push_back(h);
      }
    }
    ranked.insert(ranked.end(), vacuous.begin(), vacuous.end());
    while (!ranked.empty()) {
      const std::size_t u = ranked.front();
      ranked.pop_front();
      for (std::size_t p : e_.parents_of(holders[u].first)) {
        if (reached_[p] == stamp)
          continue;
        reached_[p] = stamp;
        for (std::size_t h : waiters_[p])
          if (rank[h] == no_rank && --waiting[h] == 0) {
            rank[h] = rank[u] + 1;
            ranked.push_back(h);
          }
      }
    }
    for (std::size_t p : touched)
      waiters_[p].clear();
    for (std::size_t h = 0; h < n; ++h)
      rank_[holders[h].first][holders[h].second] = rank[h];
  }

  const final_tableau& t_;
  const eventuality_index& e_;
  std::vector<std::vector<std::uint32_t>> rank_; // by state, held order
  // Scratch of rank_holders, by prestate: the holders waiting for one of
  // its states; whether it carries the eventuality, and whether it has a
  // ranked state (both as the eventuality's stamp).
  std::vector<std::vector<std::size_t>> waiters_;
  std::vector<std::uint32_t> carrying_;
  std::vector<std::uint32_t> reached_;
};

class builder {
public:
  explicit builder(const final_tableau& t)
      : t_(t), events_(t), ranks_(t, events_) {
    pending_.resize(t.states.size());
    for (std::size_t s = 0; s < t.states.size(); ++s) {
      const eventuality_list& held = events_.held_by(s);
      for (std::size_t k = 0; k < held.size(); ++k)
        if (ranks_.of_held(s, k) != 0)
          pending_[s].push_back(held[k]);
    }
  }

  game_model build() {
    game_model m;
    m.agents = t_.agents;
    m.propositions = propositions_of(t_.input);
    for (const std::string& p : m.propositions)
      proposition_formulas_.push_back(formula::prop(p));
    const std::size_t first = t_.initial.at(0);
    m.initial = model_state_of(first, pursued(first, 0));
    for (std::size_t k = 0; k < pairs_.size(); ++k)
      m.states.push_back(make_state(k));
    return m;
  }

private:
  std::size_t none() const { return events_.size(); }

  // The first eventuality at or after i, cyclically, that s has pending.
  std::size_t pursued(std::size_t s, std::size_t i) const {
    const std::vector<std::size_t>& p = pending_[s];
    if (p.empty())
      return none();
    auto it = std::lower_bound(p.begin(), p.end(), i);
    return it == p.end() ? p.front() : *it;
  }

  std::size_t model_state_of(std::size_t s, std::size_t i) {
    const std::uint64_t key = s * (events_.size() + 1) + i;
    auto [it, added] = index_.try_emplace(key, pairs_.size());
    if (added)
      pairs_.push_back({s, i});
    return it->second;
  }

  // The successor of successor prestate g of s while pursuing i.
  std::size_t successor(std::size_t s, std::size_t i, std::size_t g) {
    const tableau_successor& next = t_.states[s].successors[g];
    if (i != none() && events_.carries(next.prestate, i)) {
      std::size_t best = next.states.front();
      std::uint32_t best_rank = ranks_.of(best, i);
      for (std::size_t u : next.states)
        if (std::uint32_t r = ranks_.of(u, i); r < best_rank) {
          best = u;
          best_rank = r;
        }
      const std::uint32_t own = ranks_.of(s, i);
      if (own == no_rank || best_rank >= own)
        throw construction_error(
            "the state " + t_.states[s].name + " holds the eventuality " +
            Pretty_printer::string_of_formula_line(events_.at(i)) +
            " but no choice of successors realises it");
      return model_state_of(best, pursued(best, i));
    }
    std::size_t u = next.states.front();
    std::size_t after = i == none() ? 0 : (i + 1) % events_.size();
    return model_state_of(u, pursued(u, after));
  }

  model_state make_state(std::size_t k) {
    auto [s, i] = pairs_[k];
    const tableau_state& st = t_.states[s];
    model_state out;
    out.name = st.name + (i == none() ? "" : "." + std::to_string(i));
    for (std::size_t p = 0; p < proposition_formulas_.size(); ++p)
      if (st.formulae.contains(proposition_formulas_[p]))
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
    for (std::size_t g = 0; g < st.successors.size(); ++g) {
      std::size_t target = successor(s, i, g);
      for (std::uint64_t v : st.successors[g].vectors) {
        out.next.at(v) = target;
        covered[v] = true;
      }
    }
    if (std::find(covered.begin(), covered.end(), false) != covered.end())
      throw construction_error("the state " + st.name +
                               " has a move vector without a successor");
    return out;
  }

  const final_tableau& t_;
  eventuality_index events_;
  eventuality_ranks ranks_;
  std::vector<std::vector<std::size_t>> pending_; // by state, ascending
  std::vector<formula> proposition_formulas_;     // as m.propositions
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

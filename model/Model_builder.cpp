#include "model/Model_builder.hpp"

#include "formula/Formula_factory.hpp"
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
// them each state holds and has fulfilled, and the prestates each state
// belongs to. Built from the eventuality lists, so the work grows with the
// tableau, not with states times eventualities.
class eventuality_index {
public:
  explicit eventuality_index(const final_tableau& t)
      : number_(not_numbered), held_(t.states.size()),
        fulfilled_(t.states.size()), parents_(t.states.size()) {
    number_eventualities(t);
    for (std::size_t s = 0; s < t.states.size(); ++s)
      find_fulfilled(t.states[s], s);
    std::vector<bool> met;
    for (const tableau_state& st : t.states)
      for (const tableau_successor& next : st.successors) {
        if (next.prestate >= met.size())
          met.resize(next.prestate + 1, false);
        if (met[next.prestate])
          continue;
        met[next.prestate] = true;
        for (std::size_t u : next.states)
          parents_[u].push_back(next.prestate);
      }
    prestate_count_ = met.size();
  }

  std::size_t size() const { return list_.size(); }
  formula at(std::size_t i) const { return list_[i]; }
  std::size_t prestate_count() const { return prestate_count_; }
  // The eventualities state s holds.
  const eventuality_list& held_by(std::size_t s) const { return held_[s]; }
  // Whether state s holds the formula that fulfils its k-th held
  // eventuality.
  bool fulfilled(std::size_t s, std::size_t k) const {
    return fulfilled_[s][k];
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
  std::vector<std::vector<std::size_t>> parents_;  // by state
  std::size_t prestate_count_ = 0;
};

// Who the eventuality's coalition is among the agents, and what it must do
// with its moves: an until asks for one joint move of the coalition whose
// every outcome goes on towards the goal; a negated always asks that every
// joint move of the coalition have one such outcome.
struct coalition_game {
  bool some_move_for_all_outcomes = true; // until; false: negated always
  std::vector<std::size_t> positions;     // of its agents, ascending

  coalition_game(formula eventuality, const std::vector<agent>& agents) {
    some_move_for_all_outcomes = eventuality.is(kind::Until);
    const agent_set& coalition = some_move_for_all_outcomes
                                     ? eventuality.coalition()
                                     : eventuality.sub().coalition();
    for (std::size_t p = 0; p < agents.size(); ++p)
      if (coalition.contains(agents[p]))
        positions.push_back(p);
  }

  // The coalition's joint move in vector v (in the mixed radix `moves`,
  // the first agent most significant), as a number in the mixed radix of
  // its agents' moves.
  std::uint64_t joint_move(std::uint64_t v,
                           const std::vector<std::uint64_t>& moves) const {
    std::uint64_t joint = 0, scale = 1;
    std::size_t next = positions.size();
    for (std::size_t p = moves.size(); p-- > 0;) {
      const std::uint64_t digit = v % moves[p];
      v /= moves[p];
      if (next > 0 && positions[next - 1] == p) {
        joint += digit * scale;
        scale *= moves[p];
        --next;
      }
    }
    return joint;
  }
};

// The rank of each state for each eventuality it holds, aligned with
// eventuality_index::held_by.
class eventuality_ranks {
public:
  eventuality_ranks(const final_tableau& t, const eventuality_index& e)
      : t_(t), e_(e), rank_(t.states.size()), waiters_(e.prestate_count()),
        reached_(e.prestate_count(), 0) {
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
  // What one holder still needs, by joint move of the coalition: for an
  // until, the outcomes of the move not yet known to reach a ranked state;
  // for a negated always, 1 until some outcome of the move does.
  struct holder_progress {
    std::vector<std::uint32_t> missing; // by joint move
    std::uint64_t open_moves = 0;       // joint moves with missing > 0
  };

  holder_progress progress_of(std::size_t s, const coalition_game& game) const {
    const std::vector<std::uint64_t>& moves = t_.states[s].moves;
    std::uint64_t joint_moves = 1, outcomes = 1;
    for (std::size_t p = 0, next = 0; p < moves.size(); ++p)
      if (next < game.positions.size() && game.positions[next] == p) {
        joint_moves *= moves[p];
        ++next;
      } else {
        outcomes *= moves[p];
      }
    holder_progress h;
    h.missing.assign(joint_moves, static_cast<std::uint32_t>(
                         game.some_move_for_all_outcomes ? outcomes : 1));
    h.open_moves = joint_moves;
    return h;
  }

  // Whether a successor prestate reached through vector v completes what
  // the holder needs.
  bool completes(holder_progress& h, const coalition_game& game,
                 std::uint64_t v,
                 const std::vector<std::uint64_t>& moves) const {
    std::uint32_t& missing = h.missing[game.joint_move(v, moves)];
    if (missing == 0)
      return false;
    if (--missing > 0)
      return false;
    --h.open_moves;
    return game.some_move_for_all_outcomes || h.open_moves == 0;
  }

  // The rank of each holder of eventuality i, by rounds of the least
  // fixpoint over the coalition's moves. A successor prestate is reached
  // once one of its states is ranked; holders are met in rank order (a
  // queue of ranks in order, each new one one above the rank taken out),
  // so a prestate is reached at the lowest rank among its states, and a
  // holder is ranked one above the prestate whose arrival completed what
  // its coalition needs.
  void rank_holders(
      std::size_t i,
      const std::vector<std::pair<std::size_t, std::size_t>>& holders) {
    const std::size_t n = holders.size();
    const std::uint32_t stamp = static_cast<std::uint32_t>(i + 1);
    const coalition_game game(e_.at(i), t_.agents);
    std::vector<std::uint32_t> rank(n, no_rank);
    std::vector<holder_progress> progress(n);
    std::vector<std::size_t> touched; // prestates with waiters
    std::deque<std::size_t> ranked;   // ranks 0 first: in rank order
    for (std::size_t h = 0; h < n; ++h) {
      const auto [s, k] = holders[h];
      if (e_.fulfilled(s, k)) {
        rank[h] = 0;
        ranked.push_back(h);
        continue;
      }
      const auto& successors = t_.states[s].successors;
      for (std::size_t g = 0; g < successors.size(); ++g) {
        const std::size_t p = successors[g].prestate;
        if (waiters_[p].empty())
          touched.push_back(p);
        waiters_[p].push_back({h, g});
      }
    }
    while (!ranked.empty()) {
      const std::size_t u = ranked.front();
      ranked.pop_front();
      for (std::size_t p : e_.parents_of(holders[u].first)) {
        if (reached_[p] == stamp)
          continue;
        reached_[p] = stamp;
        for (const auto& [h, g] : waiters_[p]) {
          if (rank[h] != no_rank)
            continue;
          const tableau_state& st = t_.states[holders[h].first];
          if (progress[h].missing.empty()) // made when first needed
            progress[h] = progress_of(holders[h].first, game);
          for (std::uint64_t v : st.successors[g].vectors)
            if (completes(progress[h], game, v, st.moves)) {
              rank[h] = rank[u] + 1;
              ranked.push_back(h);
              progress[h] = {};
              break;
            }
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
  // its states, with the successor through which they reach it, and
  // whether it has a ranked state (as the eventuality's stamp).
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> waiters_;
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
      proposition_formulas_.push_back(factory_of(t_.input).prop(p));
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

  // A pursuit needs a rank to descend: a state that pursues an
  // eventuality it cannot realise has no model this way.
  std::size_t model_state_of(std::size_t s, std::size_t i) {
    const std::uint64_t key = s * (events_.size() + 1) + i;
    auto [it, added] = index_.try_emplace(key, pairs_.size());
    if (!added)
      return it->second;
    if (i != none() && ranks_.of(s, i) == no_rank)
      throw construction_error(
          "the state " + t_.states[s].name + " holds the eventuality " +
          pretty_printer::string_of_formula_line(events_.at(i)) +
          " but no choice of successors realises it");
    pairs_.push_back({s, i});
    return it->second;
  }

  // The successor of successor prestate g of s while pursuing i: its state
  // of lowest rank for i when that rank is below the rank of s (the
  // pursuit goes on), else its first state (the next eventuality's turn).
  std::size_t successor(std::size_t s, std::size_t i, std::size_t g) {
    const tableau_successor& next = t_.states[s].successors[g];
    if (i != none()) {
      std::size_t best = next.states.front();
      std::uint32_t best_rank = no_rank;
      for (std::size_t u : next.states)
        if (std::uint32_t r = ranks_.of(u, i); r < best_rank) {
          best = u;
          best_rank = r;
        }
      if (best_rank < ranks_.of(s, i))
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
    // Gathered in kept scratch and copied once: a model may have millions
    // of states, and the list grows one proposition at a time.
    true_scratch_.clear();
    for (std::size_t p = 0; p < proposition_formulas_.size(); ++p)
      if (st.formulae.contains(proposition_formulas_[p]))
        true_scratch_.push_back(p);
    out.true_propositions.assign(true_scratch_.begin(), true_scratch_.end());
    out.moves = st.moves;
    std::size_t count = 1;
    for (std::uint64_t moves : st.moves) {
      if (count > max_model_vectors / moves)
        throw construction_error("the model would have more than " +
                                 std::to_string(max_model_vectors) +
                                 " move vectors");
      count *= moves;
    }
    vectors_ += count;
    if (vectors_ > max_model_vectors)
      throw construction_error("the model would have more than " +
                               std::to_string(max_model_vectors) +
                               " move vectors");
    out.next.assign(count, 0);
    std::vector<bool>& covered = covered_scratch_;
    covered.assign(count, false);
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
  // Scratch of make_state, kept from state to state.
  std::vector<std::size_t> true_scratch_;
  std::vector<bool> covered_scratch_;
};

} // namespace

formula goal_of(formula eventuality) {
  return eventuality.is(kind::Until) ? eventuality.right()
                                     : formula::neg(eventuality.sub().sub());
}

game_model build_model(const final_tableau& t) {
  if (t.initial.empty())
    throw construction_error("the tableau has no initial state");
  return builder(t).build();
}

} // namespace vorn::model

#include "solver/Fast_decision.hpp"

#include "solver/Expansion_solver.hpp"
#include "solver/Search_graph.hpp"
#include "solver/Successor_obligations.hpp"
#include "solver/Survivors.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <iterator>
#include <span>
#include <optional>
#include <unordered_map>

namespace vorn::solver {
namespace {

// The true propositions of a vertex whose formulas need only `literals`:
// those needed true, and the others as the vertex that reached it has them
// (so that the two can be one state of a shrunk model), except those
// needed false.
std::vector<std::uint32_t>
propositions_after(const std::vector<std::int32_t>& literals,
                   std::size_t parent, const explored_model& m) {
  std::vector<std::uint32_t> out;
  const std::span<const std::uint32_t> inherited =
      parent < m.vertices.size()
          ? m.true_propositions(m.vertices[parent])
          : std::span<const std::uint32_t>();
  out.reserve(literals.size() + inherited.size());
  auto fixed = [&](std::uint32_t p) {
    const auto number = static_cast<std::int32_t>(p) + 1;
    return std::binary_search(
        literals.begin(), literals.end(), number,
        [](std::int32_t a, std::int32_t b) {
          return std::abs(a) < std::abs(b);
        });
  };
  for (std::int32_t l : literals)
    if (l > 0)
      out.push_back(static_cast<std::uint32_t>(l - 1));
  for (std::uint32_t p : inherited)
    if (!fixed(p))
      out.push_back(p);
  std::sort(out.begin(), out.end());
  return out;
}

// The search: explore a graph with one live state per reachable prestate,
// then narrow it to its survivors; states outside the optimistic survivors
// are dead for good and blocked in the SAT solver, and the verdict is known
// once the initial prestate has no live state left (unsatisfiable) or a
// state among the pessimistic survivors (satisfiable). Otherwise more states
// are asked for where the survivors still depend on unexplored ones, first
// along the likeliest refutation (see expand_undecided).
class search {
public:
  search(const closure& c, bool with_model, const stop_check& stop)
      : closure_(c), with_model_(with_model), stop_(stop), sat_(c, stop),
        graph_(c.eventualities.size()) {}

  fast_result run() {
    // A stop asked for beforehand ends even a decision that needs no SAT
    // search (which polls only now and then).
    stop_.check();
    bool fresh = false;
    initial_ = graph_.prestate(closure_.input, fresh);
    for (;;) {
      if (!explore_frontier())
        return finish(false);
      std::vector<char> alive(graph_.state_count());
      for (vertex_index s = 0; s < alive.size(); ++s)
        alive[s] = !graph_.state_at(s).dead;
      ++figures_.rounds;
      narrow_to_survivors(closure_, graph_, unexplored::optimistic, alive);
      for (vertex_index s = 0; s < alive.size(); ++s)
        if (!alive[s])
          kill_state(s, nullptr);
      settle_deaths();
      if (graph_.prestate_at(initial_).dead)
        return finish(false);
      if (graph_.prestate_at(initial_).live_states == 0)
        continue; // the frontier asks for another initial state
      std::vector<char> sure = alive;
      narrow_to_survivors(closure_, graph_, unexplored::pessimistic, sure);
      for (vertex_index s : graph_.prestate_at(initial_).states)
        if (sure[s]) {
          fast_result r = finish(true);
          if (with_model_)
            r.model = sure_part_from(s, sure, r.model_problem);
          return r;
        }
      expand_undecided(sure);
    }
  }

private:
  fast_result finish(bool satisfiable) {
    figures_.prestates = graph_.prestate_count();
    figures_.states = graph_.state_count();
    figures_.sat_calls = sat_.calls();
    fast_result r;
    r.satisfiable = satisfiable;
    r.figures = figures_;
    return r;
  }

  // The sure states reachable from state s of the initial prestate, each
  // paired with the prestates it serves there; none, with the reason, when
  // the propositions of one cannot be found (a fault of the search). The
  // formulas of a prestate are copied once, and what a state has whatever
  // its prestate (its successors too: the sure states of its obligations'
  // prestates) once per state. Copied, not taken from the graph: the
  // graph's memory, freed whole after the search, then serves the model's
  // construction in one piece (lists taken out of it stay strewn over it,
  // and building and shrinking the model ran 1.6 times as long among them).
  std::optional<explored_model> sure_part_from(vertex_index s,
                                               const std::vector<char>& sure,
                                               std::string& problem) {
    explored_model m;
    // By prestate and state, one number: a model may have millions.
    std::unordered_map<std::uint64_t, std::uint32_t> index;
    const std::size_t pairs = sure_pairs(sure);
    index.reserve(pairs);
    m.vertices.reserve(pairs);
    auto vertex_of = [&](vertex_index p, vertex_index u) {
      const std::uint64_t key = std::uint64_t{p} << 32 | u;
      auto [it, added] = index.try_emplace(
          key, static_cast<std::uint32_t>(m.vertices.size()));
      if (added) {
        explored_vertex v;
        v.prestate = p;
        v.state = u;
        m.vertices.push_back(v);
      }
      return it->second;
    };
    constexpr std::uint32_t none = UINT32_MAX;
    std::vector<std::uint32_t> set_of(graph_.prestate_count(), none);
    auto formulas_of = [&](vertex_index p) {
      if (set_of[p] == none) {
        set_of[p] = static_cast<std::uint32_t>(m.formula_sets.size());
        m.formula_sets.push_back(graph_.prestate_at(p).formulas);
      }
      return set_of[p];
    };
    // The vertex that reached each first, whose propositions a vertex
    // keeps where its formulas leave them free.
    std::vector<std::size_t> parent_of;
    std::size_t reaching = 0;
    auto vertex_of_reached = [&](vertex_index p, vertex_index u) {
      const std::uint32_t at = vertex_of(p, u);
      if (at == parent_of.size())
        parent_of.push_back(reaching);
      return at;
    };
    std::vector<std::uint32_t> shared_of(graph_.state_count(), none);
    auto shared_state = [&](vertex_index u) {
      if (shared_of[u] == none) {
        shared_of[u] = static_cast<std::uint32_t>(m.states.size());
        m.states.push_back(state_for_model(u, sure, m, formulas_of,
                                           vertex_of_reached));
      }
      return shared_of[u];
    };
    vertex_of_reached(initial_, s);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      reaching = i;
      const vertex_index p = m.vertices[i].prestate;
      const vertex_index u = m.vertices[i].state;
      const std::uint32_t shared = shared_state(u);
      const std::uint32_t formulas = formulas_of(p);
      const auto& literals = graph_.prestate_at(p).literals;
      auto found = literals
                       ? propositions_after(*literals, parent_of[i], m)
                       : sat_.true_propositions(m.formula_sets[formulas],
                                                graph_.state_at(u).atoms);
      if (!found) {
        problem = "the SAT solver finds no propositions for a surviving state";
        return std::nullopt;
      }
      explored_vertex& v = m.vertices[i];
      v.shared = shared;
      v.formulas = formulas;
      v.true_propositions = explored_model::append(m.propositions, *found);
    }
    return m;
  }

  // What the model keeps of state u: its next-time nodes, eventualities and
  // moves' obligations, each with the vertices of its prestate's sure
  // states (made as they are reached).
  template <class FormulasOf, class VertexOf>
  explored_state state_for_model(vertex_index u, const std::vector<char>& sure,
                                 explored_model& m, FormulasOf& formulas_of,
                                 VertexOf& vertex_of_reached) {
    const state_record& st = graph_.state_at(u);
    explored_state out;
    out.nexts = explored_model::append(m.nodes, st.nexts);
    out.pending = explored_model::append(m.nodes, st.pending);
    const std::size_t moves =
        std::min<std::size_t>(st.obligations.size(), st.one_step_obligations);
    successors_.assign(moves, explored_successor{});
    for (std::size_t k = 0; k < moves; ++k) {
      const vertex_index q = st.obligations[k];
      explored_successor& next = successors_[k];
      next.prestate = q;
      next.formulas = formulas_of(q);
      next.demanded_by =
          explored_model::append(m.nodes, st.unresolved[k].demanded_by);
      sure_of_.clear();
      for (vertex_index w : graph_.prestate_at(q).states)
        if (sure[w])
          sure_of_.push_back(vertex_of_reached(q, w));
      next.vertices = explored_model::append(m.vertex_numbers, sure_of_);
    }
    out.successors = explored_model::append(m.successor_list, successors_);
    return out;
  }

  // How many (prestate, sure state) pairs there are: no fewer than the
  // vertices of the sure part.
  std::size_t sure_pairs(const std::vector<char>& sure) const {
    std::size_t pairs = 0;
    for (vertex_index u = 0; u < sure.size(); ++u)
      if (sure[u])
        pairs += graph_.state_at(u).prestates.size();
    return pairs;
  }

  // Gives every prestate reachable from the initial one through live states
  // a live state, or finds it dead. False when the initial prestate is dead.
  // One walk from the initial prestate, which visits again only a prestate
  // that loses its last live state on the way, not the whole graph (a walk
  // per death costs the graph's size per state on a long path of states
  // that die one after another).
  bool explore_frontier() {
    std::vector<char> seen(graph_.prestate_count(), 0);
    std::deque<vertex_index> queue{initial_};
    auto visit = [&](vertex_index o) {
      if (o >= seen.size())
        seen.resize(graph_.prestate_count(), 0);
      if (!seen[o]) {
        seen[o] = 1;
        queue.push_back(o);
      }
    };
    seen[initial_] = 1;
    starved_.clear();
    while (!queue.empty()) {
      if (graph_.prestate_at(initial_).dead)
        return false;
      const vertex_index p = queue.front();
      queue.pop_front();
      if (p != initial_ && !has_live_parent(p)) {
        seen[p] = 0; // out of reach now; a live state may reach it again
        continue;
      }
      if (needs_state(p))
        expand(p);
      for (std::size_t i = 0; i < graph_.prestate_at(p).states.size(); ++i) {
        const vertex_index s = graph_.prestate_at(p).states[i];
        if (graph_.state_at(s).dead)
          continue;
        resolve_obligations(s);
        if (graph_.state_at(s).dead)
          continue;
        for (vertex_index o : graph_.state_at(s).obligations)
          visit(o);
      }
      for (vertex_index q : starved_)
        if (q < seen.size() && seen[q] && needs_state(q))
          queue.push_back(q);
      starved_.clear();
    }
    return !graph_.prestate_at(initial_).dead;
  }

  bool has_live_parent(vertex_index p) const {
    const auto& parents = graph_.prestate_at(p).parents;
    return std::any_of(parents.begin(), parents.end(), [&](vertex_index s) {
      return !graph_.state_at(s).dead;
    });
  }

  bool needs_state(vertex_index p) const {
    return !graph_.prestate_at(p).exhausted &&
           graph_.prestate_at(p).live_states == 0;
  }

  // Turns the state's remaining obligations into prestates and gives each a
  // first state, stopping when one turns out dead (and so the state).
  void resolve_obligations(vertex_index s) {
    for (;;) {
      state_record& st = graph_.state_at(s);
      if (st.dead || st.obligations.size() == st.unresolved.size())
        return;
      const obligation_ref o = st.unresolved[st.obligations.size()];
      bool fresh = false;
      vertex_index q = graph_.prestate(o.formulas, fresh);
      if (!fresh)
        ++figures_.cache_hits;
      st.obligations.push_back(q);
      graph_.prestate_at(q).parents.push_back(s);
      if (graph_.prestate_at(q).dead)
        dying_.push_back(q);
      else if (needs_state(q))
        expand(q);
      settle_deaths();
    }
  }

  // Asks for more states where the verdict waits on them, each prestate for
  // as many more as it has (at least one), so that the rounds, each of
  // which computes the survivors over the whole graph, grow with the
  // logarithm of a prestate's states, not with their number.
  //
  // First along the likeliest refutation (see refutation_frontier). Only
  // when it needs nothing more: every reachable prestate that still lacks a
  // sure state, or, when all have one, every reachable unexhausted one.
  void expand_undecided(const std::vector<char>& sure) {
    const std::vector<char> has_sure = prestates_with_sure_state(sure);
    std::vector<vertex_index> passed;
    std::vector<vertex_index> asked = refutation_frontier(has_sure, passed);
    for (vertex_index s : passed)
      add_implied_obligations(s);
    if (asked.empty())
      asked = reachable_undecided(has_sure);
    for (vertex_index p : asked)
      if (!graph_.prestate_at(p).exhausted)
        expand(p, more_states_for(p));
  }

  std::vector<char>
  prestates_with_sure_state(const std::vector<char>& sure) const {
    std::vector<char> has_sure(graph_.prestate_count(), 0);
    for (vertex_index p = 0; p < graph_.prestate_count(); ++p) {
      const auto& states = graph_.prestate_at(p).states;
      has_sure[p] = std::any_of(states.begin(), states.end(),
                                [&](vertex_index s) { return sure[s]; });
    }
    return has_sure;
  }

  // The unexhausted prestates of the likeliest refutation, and in `passed`
  // the live states on its way. A state is out of every model once one of
  // its obligations is (dead, or failing an eventuality that the state
  // pursues through it), and an obligation is out only once all its states
  // are found and out: a refutation takes every live state of each
  // prestate it reaches, and one obligation of each such state. The walk
  // from the initial prestate follows from each live state the obligations
  // that likeliest_to_die names. Asking the obligations of every state
  // instead enumerated the states of all of them, most of them states of
  // many other prestates too (limclos 7: 13 s, 53 SAT calls per explored
  // state).
  std::vector<vertex_index>
  refutation_frontier(const std::vector<char>& has_sure,
                      std::vector<vertex_index>& passed) const {
    std::vector<vertex_index> frontier;
    std::vector<char> seen(graph_.prestate_count(), 0);
    std::deque<vertex_index> queue{initial_};
    seen[initial_] = 1;
    while (!queue.empty()) {
      const prestate_record& pre = graph_.prestate_at(queue.front());
      if (!pre.exhausted)
        frontier.push_back(queue.front());
      queue.pop_front();
      for (vertex_index s : pre.states) {
        if (!graph_.state_at(s).dead)
          passed.push_back(s);
        for (vertex_index o : likeliest_to_die(s, has_sure))
          if (!seen[o]) {
            seen[o] = 1;
            queue.push_back(o);
          }
      }
    }
    return frontier;
  }

  // Obligations that parts of a state's next-time formulas imply, for a
  // state on the way of a refutation that postpones an eventuality, added
  // once when the walk passes it and turned into prestates like the
  // others: for each formula of the prestate the state was found for, the
  // state's next-time formulas that this formula brings (reached from it
  // in the closure without crossing a next-time node), and the obligations
  // of that group alone by the one-step rule. Every state holding the
  // group has an obligation holding each of them (see Obligations.hpp), so
  // a model of the state has a successor satisfying it: the state loses no
  // model by it. But such an obligation holds only what the group demands,
  // not the formulas that the outer levels bring to every obligation below
  // them, and its death teaches the group's next-time formulas alone as a
  // fact.
  // On limclos every obligation holds the formulas of all outer levels, so
  // no inner level was refuted before the outermost one, and then only
  // with the product of all levels' choices (limclos 9: 68,164 states and
  // 25 SAT calls per state; with these, 14,654 and 6.0).
  void add_implied_obligations(vertex_index s) {
    state_record& st = graph_.state_at(s);
    // Only once the prestate it was found for is being enumerated: afeg,
    // whose prestates are asked once or twice, explored twice the states
    // for implied obligations that never die.
    constexpr std::size_t requests_before = 2;
    if (st.implied_added || st.pending.empty() || st.prestates.empty() ||
        graph_.prestate_at(st.prestates.front()).requests < requests_before)
      return;
    st.implied_added = true;
    const std::vector<std::int32_t>& formulas =
        graph_.prestate_at(st.prestates.front()).formulas;
    if (formulas.size() < 2)
      return;
    for (std::int32_t f : formulas) {
      const std::vector<std::int32_t>& brought = nexts_below(f);
      std::vector<std::int32_t> group;
      std::set_intersection(brought.begin(), brought.end(), st.nexts.begin(),
                            st.nexts.end(), std::back_inserter(group));
      if (group.empty() || group.size() == st.nexts.size())
        continue;
      for (obligation_ref o : successor_obligations(closure_, group))
        if (!has_obligation(st, o.formulas))
          st.unresolved.append(o);
    }
  }

  static bool has_obligation(const state_record& st,
                             std::span<const std::int32_t> formulas) {
    return std::any_of(st.unresolved.begin(), st.unresolved.end(),
                       [&](obligation_ref o) {
                         return std::equal(o.formulas.begin(),
                                           o.formulas.end(), formulas.begin(),
                                           formulas.end());
                       });
  }

  // The next-time nodes reachable from a node without crossing one
  // (fixpoints through their unfoldings), sorted; made once per node.
  const std::vector<std::int32_t>& nexts_below(std::int32_t id) {
    const auto at = static_cast<std::size_t>(id);
    if (nexts_below_.empty()) {
      nexts_below_.resize(closure_.nodes.size());
      nexts_below_known_.assign(closure_.nodes.size(), 0);
    }
    if (nexts_below_known_[at])
      return nexts_below_[at];
    nexts_below_known_[at] = 1;
    std::vector<std::int32_t>& out = nexts_below_[at];
    std::vector<char> seen(closure_.nodes.size(), 0);
    std::vector<std::int32_t> todo{id};
    seen[at] = 1;
    auto reach = [&](std::int32_t n) {
      if (n >= 0 && !seen[static_cast<std::size_t>(n)]) {
        seen[static_cast<std::size_t>(n)] = 1;
        todo.push_back(n);
      }
    };
    while (!todo.empty()) {
      const std::int32_t n = todo.back();
      todo.pop_back();
      const node& d = closure_.nodes[static_cast<std::size_t>(n)];
      if (d.kind == node_kind::next || d.kind == node_kind::next_dual) {
        out.push_back(n);
        continue;
      }
      reach(d.first);
      reach(d.second);
      reach(d.unfolding);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Of a live state's obligations without a sure state (one with a sure
  // state is in a model): the one with the most live states, whose states
  // are furthest enumerated, and beside it those with as many that were
  // never asked for more, which nothing tells apart yet (afeg 40, with the
  // first alone: 362 prestates and 1,266 SAT calls instead of 161 and
  // 810). None for a dead state.
  std::vector<vertex_index>
  likeliest_to_die(vertex_index s, const std::vector<char>& has_sure) const {
    const state_record& st = graph_.state_at(s);
    std::vector<vertex_index> chosen;
    if (st.dead)
      return chosen;
    std::optional<vertex_index> best;
    for (vertex_index o : st.obligations)
      if (!has_sure[o] &&
          (!best || graph_.prestate_at(o).live_states >
                        graph_.prestate_at(*best).live_states))
        best = o;
    if (!best)
      return chosen;
    chosen.push_back(*best);
    const std::size_t most = graph_.prestate_at(*best).live_states;
    for (vertex_index o : st.obligations)
      if (o != *best && !has_sure[o] && graph_.prestate_at(o).requests == 0 &&
          graph_.prestate_at(o).live_states == most)
        chosen.push_back(o);
    return chosen;
  }

  std::vector<vertex_index>
  reachable_undecided(const std::vector<char>& has_sure) const {
    std::vector<vertex_index> needy, open;
    std::vector<char> seen(graph_.prestate_count(), 0);
    std::deque<vertex_index> queue{initial_};
    seen[initial_] = 1;
    while (!queue.empty()) {
      vertex_index p = queue.front();
      queue.pop_front();
      const prestate_record& pre = graph_.prestate_at(p);
      if (!pre.exhausted)
        (has_sure[p] ? open : needy).push_back(p);
      for (vertex_index s : pre.states) {
        if (graph_.state_at(s).dead)
          continue;
        for (vertex_index o : graph_.state_at(s).obligations)
          if (!seen[o]) {
            seen[o] = 1;
            queue.push_back(o);
          }
      }
    }
    return needy.empty() ? open : needy;
  }

  // As many more states as the prestate has, and from its third request on
  // that many times one less than the requests before: a prestate asked
  // round after round is being enumerated to its end (limclos 9 before the
  // implied obligations: 33 rounds instead of 41, and 28 s instead of 32 s),
  // while one asked once or twice gets no more than it has (more made afeg
  // explore far more).
  std::size_t more_states_for(vertex_index p) {
    prestate_record& pre = graph_.prestate_at(p);
    const std::size_t times = pre.requests < 2 ? 1 : pre.requests - 1;
    ++pre.requests;
    return std::max<std::size_t>(1, pre.states.size()) * times;
  }

  // Up to `wanted` more states of a prestate, and the news that it has no
  // more when fewer are found.
  // A prestate whose formulas leave no choice has no state beside the one it
  // has that would not hold all its atoms: it is exhausted without a search.
  void expand(vertex_index p, std::size_t wanted = 1) {
    expansion_solver::no_state why;
    std::vector<expansion_solver::found_state> found;
    if (graph_.prestate_at(p).decided) {
      why.blocked = true;
    } else {
      std::vector<const std::vector<int>*> live_before, dead_before;
      for (vertex_index s : graph_.prestate_at(p).states)
        (graph_.state_at(s).dead ? dead_before : live_before)
            .push_back(&graph_.state_at(s).atoms);
      found = sat_.find(graph_.prestate_at(p).formulas, live_before,
                        dead_before, wanted, why,
                        [&](const std::vector<int>& atoms) {
                          return graph_.has_state(atoms);
                        });
    }
    for (expansion_solver::found_state& f : found) {
      graph_.prestate_at(p).decided = f.literals.has_value();
      if (with_model_ && f.literals)
        graph_.prestate_at(p).literals = std::move(f.literals);
      bool fresh = false;
      const vertex_index s = graph_.state(std::move(f), fresh);
      graph_.attach(p, s);
      if (fresh) {
        state_record& st = graph_.state_at(s);
        st.unresolved = successor_obligations(closure_, st.nexts);
        st.one_step_obligations =
            static_cast<std::uint32_t>(st.unresolved.size());
      } else {
        ++figures_.cache_hits;
      }
    }
    if (found.size() == wanted)
      return;
    prestate_record& pre = graph_.prestate_at(p);
    pre.exhausted = true;
    if (!why.blocked)
      pre.core = why.core;
    if (pre.live_states == 0)
      prestate_died(p);
    settle_deaths();
  }

  // The next-time nodes of state s that demand the core of obligation p.
  std::vector<std::int32_t> demands(vertex_index s, vertex_index p) const {
    const state_record& st = graph_.state_at(s);
    const prestate_record& pre = graph_.prestate_at(p);
    auto at = std::find(st.obligations.begin(), st.obligations.end(), p);
    const auto by = st.unresolved[static_cast<std::size_t>(
                                      at - st.obligations.begin())]
                        .demanded_by;
    std::vector<std::int32_t> nexts;
    for (std::size_t i = 0; i < pre.formulas.size(); ++i)
      if (pre.core.empty() ||
          std::binary_search(pre.core.begin(), pre.core.end(),
                             pre.formulas[i]))
        nexts.push_back(by[i]);
    std::sort(nexts.begin(), nexts.end());
    nexts.erase(std::unique(nexts.begin(), nexts.end()), nexts.end());
    return nexts;
  }

  void prestate_died(vertex_index p) {
    prestate_record& pre = graph_.prestate_at(p);
    if (pre.dead)
      return;
    pre.dead = true;
    dying_.push_back(p);
  }

  // A state that is in no model. Blocks it for every prestate: by the
  // demands that killed it when known, else by all its atoms.
  void kill_state(vertex_index s, const std::vector<std::int32_t>* demands) {
    state_record& st = graph_.state_at(s);
    if (st.dead)
      return;
    st.dead = true;
    ++figures_.eliminated;
    if (demands) {
      sat_.forbid_nexts(*demands);
      ++figures_.learnt;
    } else {
      sat_.forbid_atoms(st.atoms);
    }
    for (vertex_index p : st.prestates) {
      prestate_record& pre = graph_.prestate_at(p);
      if (--pre.live_states > 0)
        continue;
      if (pre.exhausted)
        prestate_died(p);
      else
        starved_.push_back(p);
    }
  }

  // Kills every parent of a dead prestate, and so on up.
  void settle_deaths() {
    while (!dying_.empty()) {
      vertex_index p = dying_.back();
      dying_.pop_back();
      const std::vector<vertex_index> parents = graph_.prestate_at(p).parents;
      for (vertex_index s : parents)
        if (!graph_.state_at(s).dead) {
          const auto d = demands(s, p);
          kill_state(s, &d);
        }
    }
  }

  const closure& closure_;
  const bool with_model_;
  const stop_check& stop_;
  expansion_solver sat_;
  search_graph graph_;
  figures figures_;
  vertex_index initial_ = 0;
  std::vector<vertex_index> dying_;
  // Prestates left without a live state but not exhausted, for the walk.
  std::vector<vertex_index> starved_;
  // Per closure node, once asked: the next-time nodes below it.
  std::vector<std::vector<std::int32_t>> nexts_below_;
  std::vector<char> nexts_below_known_;
  // While the sure part is copied: a state's successors, and the vertices
  // of one of them.
  std::vector<explored_successor> successors_;
  std::vector<std::uint32_t> sure_of_;
};

} // namespace

fast_result decide(const closure& c, bool with_model, const stop_check& stop) {
  return search(c, with_model, stop).run();
}

} // namespace vorn::solver

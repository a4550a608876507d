#include "solver/Fast_decision.hpp"

#include "solver/Expansion_solver.hpp"
#include "solver/Search_graph.hpp"
#include "solver/Successor_obligations.hpp"
#include "solver/Survivors.hpp"

#include <algorithm>
#include <cstdlib>
#include <deque>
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
  out.reserve(literals.size() +
              (parent < m.vertices.size()
                   ? m.vertices[parent].true_propositions.size()
                   : 0));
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
  if (parent < m.vertices.size())
    for (std::uint32_t p : m.vertices[parent].true_propositions)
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
// are asked for where the survivors still depend on unexplored ones.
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
  // formulas of a prestate are copied once. Copied, not taken from the
  // graph: the graph's memory, freed whole after the search, then serves
  // the model's construction in one piece (lists taken out of it stay
  // strewn over it, and building and shrinking the model ran 1.6 times as
  // long among them).
  std::optional<explored_model> sure_part_from(vertex_index s,
                                               const std::vector<char>& sure,
                                               std::string& problem) {
    explored_model m;
    // By prestate and state, one number: a model may have millions.
    std::unordered_map<std::uint64_t, std::size_t> index;
    const std::size_t pairs = sure_pairs(sure);
    index.reserve(pairs);
    m.vertices.reserve(pairs);
    auto vertex_of = [&](vertex_index p, vertex_index u) {
      const std::uint64_t key = std::uint64_t{p} << 32 | u;
      auto [it, added] = index.try_emplace(key, m.vertices.size());
      if (added) {
        explored_vertex v;
        v.prestate = p;
        v.state = u;
        m.vertices.push_back(std::move(v));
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
      const std::size_t at = vertex_of(p, u);
      if (at == parent_of.size())
        parent_of.push_back(reaching);
      return at;
    };
    vertex_of_reached(initial_, s);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      reaching = i;
      const vertex_index p = static_cast<vertex_index>(m.vertices[i].prestate);
      const state_record& st =
          graph_.state_at(static_cast<vertex_index>(m.vertices[i].state));
      std::vector<explored_vertex::successor> successors;
      successors.reserve(st.obligations.size());
      for (std::size_t k = 0; k < st.obligations.size(); ++k) {
        const vertex_index q = st.obligations[k];
        explored_vertex::successor next;
        next.prestate = q;
        next.formulas = formulas_of(q);
        const auto by = st.unresolved[k].demanded_by;
        next.demanded_by.assign(by.begin(), by.end());
        for (vertex_index u : graph_.prestate_at(q).states)
          if (sure[u])
            next.vertices.push_back(vertex_of_reached(q, u));
        successors.push_back(std::move(next));
      }
      explored_vertex& v = m.vertices[i];
      v.formulas = formulas_of(p);
      v.nexts = st.nexts;
      v.pending = st.pending;
      v.successors = std::move(successors);
      const auto& literals = graph_.prestate_at(p).literals;
      auto propositions =
          literals ? propositions_after(*literals, parent_of[i], m)
                   : sat_.true_propositions(m.formula_sets[v.formulas],
                                            st.atoms);
      if (!propositions) {
        problem = "the SAT solver finds no propositions for a surviving state";
        return std::nullopt;
      }
      v.true_propositions = std::move(*propositions);
    }
    return m;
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

  // Asks every reachable prestate that still lacks a sure state (or, when
  // all have one, every reachable unexhausted one) for as many more states
  // as it has, at least one: the rounds, each of which computes the
  // survivors over the whole graph, grow with the logarithm of a
  // prestate's states, not with their number.
  void expand_undecided(const std::vector<char>& sure) {
    std::vector<vertex_index> needy, open;
    std::vector<char> seen(graph_.prestate_count(), 0);
    std::deque<vertex_index> queue{initial_};
    seen[initial_] = 1;
    while (!queue.empty()) {
      vertex_index p = queue.front();
      queue.pop_front();
      const prestate_record& pre = graph_.prestate_at(p);
      if (!pre.exhausted) {
        bool has_sure = std::any_of(pre.states.begin(), pre.states.end(),
                                    [&](vertex_index s) { return sure[s]; });
        (has_sure ? open : needy).push_back(p);
      }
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
    for (vertex_index p : needy.empty() ? open : needy)
      if (!graph_.prestate_at(p).exhausted)
        expand(p, std::max<std::size_t>(1, graph_.prestate_at(p).states.size()));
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
};

} // namespace

fast_result decide(const closure& c, bool with_model, const stop_check& stop) {
  return search(c, with_model, stop).run();
}

} // namespace vorn::solver

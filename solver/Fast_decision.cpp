#include "solver/Fast_decision.hpp"

#include "solver/Expansion_solver.hpp"
#include "solver/Search_graph.hpp"
#include "solver/Successor_obligations.hpp"
#include "solver/Survivors.hpp"

#include <algorithm>
#include <deque>
#include <map>

namespace vorn::solver {
namespace {

// The search: explore a graph with one live state per reachable prestate,
// then narrow it to its survivors; states outside the optimistic survivors
// are dead for good and blocked in the SAT solver, and the verdict is known
// once the initial prestate has no live state left (unsatisfiable) or a
// state among the pessimistic survivors (satisfiable). Otherwise more states
// are asked for where the survivors still depend on unexplored ones.
class search {
public:
  search(const closure& c, bool with_model, const stop_check& stop)
      : closure_(c), with_model_(with_model), sat_(c, stop),
        graph_(c.eventualities.size()) {}

  fast_result run() {
    bool fresh = false;
    initial_ = graph_.prestate(closure_.input, fresh);
    for (;;) {
      if (!explore_frontier())
        return finish(false);
      std::vector<char> alive(graph_.state_count());
      for (vertex_index s = 0; s < alive.size(); ++s)
        alive[s] = !graph_.state_at(s).dead;
      ++counts_.rounds;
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
    counts_.prestates = graph_.prestate_count();
    counts_.states = graph_.state_count();
    counts_.sat_calls = sat_.calls();
    fast_result r;
    r.satisfiable = satisfiable;
    r.counts = counts_;
    return r;
  }

  // The sure states reachable from state s of the initial prestate, each
  // paired with the prestates it serves there; none, with the reason, when
  // the propositions of one cannot be found (a fault of the search).
  std::optional<explored_model> sure_part_from(vertex_index s,
                                               const std::vector<char>& sure,
                                               std::string& problem) {
    explored_model m;
    std::map<std::pair<vertex_index, vertex_index>, std::size_t> index;
    auto vertex_of = [&](vertex_index p, vertex_index u) {
      auto [it, added] = index.try_emplace({p, u}, m.vertices.size());
      if (added) {
        explored_vertex v;
        v.prestate = p;
        v.state = u;
        m.vertices.push_back(std::move(v));
      }
      return it->second;
    };
    vertex_of(initial_, s);
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
      const vertex_index p = static_cast<vertex_index>(m.vertices[i].prestate);
      const state_record& st =
          graph_.state_at(static_cast<vertex_index>(m.vertices[i].state));
      std::vector<explored_vertex::successor> successors;
      for (std::size_t k = 0; k < st.obligations.size(); ++k) {
        const vertex_index q = st.obligations[k];
        explored_vertex::successor next;
        next.prestate = q;
        next.demand = {graph_.prestate_at(q).formulas, st.demanded_by[k]};
        for (vertex_index u : graph_.prestate_at(q).states)
          if (sure[u])
            next.vertices.push_back(vertex_of(q, u));
        successors.push_back(std::move(next));
      }
      explored_vertex& v = m.vertices[i];
      v.formulas = graph_.prestate_at(p).formulas;
      v.nexts = st.nexts;
      v.pending = st.pending;
      v.successors = std::move(successors);
      auto propositions = sat_.true_propositions(v.formulas, st.atoms);
      if (!propositions) {
        problem = "the SAT solver finds no propositions for a surviving state";
        return std::nullopt;
      }
      v.true_propositions = std::move(*propositions);
    }
    return m;
  }

  // Gives every prestate reachable from the initial one through live states
  // a live state, or finds it dead. False when the initial prestate is dead.
  bool explore_frontier() {
    for (;;) {
      if (graph_.prestate_at(initial_).dead)
        return false;
      std::vector<char> seen(graph_.prestate_count(), 0);
      std::deque<vertex_index> queue{initial_};
      seen[initial_] = 1;
      const std::size_t deaths = counts_.eliminated;
      auto interrupted = [&] { return counts_.eliminated != deaths; };
      while (!queue.empty() && !interrupted()) {
        vertex_index p = queue.front();
        queue.pop_front();
        if (needs_state(p))
          expand(p);
        for (std::size_t i = 0;
             i < graph_.prestate_at(p).states.size() && !interrupted(); ++i) {
          const vertex_index s = graph_.prestate_at(p).states[i];
          if (graph_.state_at(s).dead)
            continue;
          resolve_obligations(s);
          if (graph_.state_at(s).dead)
            break;
          for (vertex_index o : graph_.state_at(s).obligations) {
            if (o >= seen.size())
              seen.resize(graph_.prestate_count(), 0);
            if (!seen[o]) {
              seen[o] = 1;
              queue.push_back(o);
            }
          }
        }
      }
      if (!interrupted())
        return !graph_.prestate_at(initial_).dead;
    }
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
      obligation& o = st.unresolved[st.obligations.size()];
      bool fresh = false;
      vertex_index q = graph_.prestate(o.formulas, fresh);
      if (!fresh)
        ++counts_.cache_hits;
      st.obligations.push_back(q);
      st.demanded_by.push_back(o.demanded_by);
      graph_.prestate_at(q).parents.push_back(s);
      if (graph_.prestate_at(q).dead)
        dying_.push_back(q);
      else if (needs_state(q))
        expand(q);
      settle_deaths();
    }
  }

  // Asks for one more state of every reachable prestate that still lacks a
  // sure one (or, when all have one, of every reachable unexhausted one).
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
        expand(p);
  }

  // One more state of a prestate, or the news that it has no more.
  void expand(vertex_index p) {
    expansion_solver::no_state why;
    const int activation = graph_.prestate_at(p).activation;
    auto found = sat_.find(graph_.prestate_at(p).formulas, activation, why);
    if (!found) {
      prestate_record& pre = graph_.prestate_at(p);
      pre.exhausted = true;
      if (!why.blocked)
        pre.core = why.core;
      if (pre.live_states == 0)
        prestate_died(p);
      settle_deaths();
      return;
    }
    if (activation == 0)
      graph_.prestate_at(p).activation = sat_.new_activation();
    sat_.block(graph_.prestate_at(p).activation, found->atoms);
    bool fresh = false;
    vertex_index s = graph_.state(*found, fresh);
    graph_.attach(p, s);
    if (!fresh) {
      ++counts_.cache_hits;
      return;
    }
    graph_.state_at(s).unresolved =
        successor_obligations(closure_, found->nexts);
  }

  // The next-time nodes of state s that demand the core of obligation p.
  std::vector<std::int32_t> demands(vertex_index s, vertex_index p) const {
    const state_record& st = graph_.state_at(s);
    const prestate_record& pre = graph_.prestate_at(p);
    auto at = std::find(st.obligations.begin(), st.obligations.end(), p);
    const auto& by = st.demanded_by[static_cast<std::size_t>(
        at - st.obligations.begin())];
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
    ++counts_.eliminated;
    if (demands) {
      sat_.forbid_nexts(*demands);
      ++counts_.learnt;
    } else {
      sat_.forbid_atoms(st.atoms);
    }
    for (vertex_index p : st.prestates) {
      prestate_record& pre = graph_.prestate_at(p);
      if (--pre.live_states == 0 && pre.exhausted)
        prestate_died(p);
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
  expansion_solver sat_;
  search_graph graph_;
  figures counts_;
  vertex_index initial_ = 0;
  std::vector<vertex_index> dying_;
};

} // namespace

fast_result decide(const closure& c, bool with_model, const stop_check& stop) {
  return search(c, with_model, stop).run();
}

} // namespace vorn::solver

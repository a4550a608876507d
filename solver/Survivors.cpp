#include "solver/Survivors.hpp"

#include <algorithm>
#include <cstddef>

namespace vorn::solver {
namespace {

class survival {
public:
  survival(const closure& c, const search_graph& g, unexplored mode,
           std::vector<char>& alive)
      : c_(c), g_(g), optimistic_(mode == unexplored::optimistic),
        alive_(alive), open_(g.prestate_count(), 0),
        live_(g.prestate_count(), 0), pending_(g.state_count(), 0),
        realised_(g.state_count(), 0), good_(g.prestate_count(), 0) {
    for (vertex_index p = 0; p < g.prestate_count(); ++p) {
      const prestate_record& pre = g.prestate_at(p);
      open_[p] = optimistic_ && !pre.exhausted;
      for (vertex_index s : pre.states)
        live_[p] += alive_[s] ? 1 : 0;
    }
  }

  std::size_t run() {
    for (vertex_index s = 0; s < g_.state_count(); ++s)
      if (alive_[s] && lacks_successor(s))
        doomed_.push_back(s);
    remove_doomed();
    std::size_t passes = 0;
    bool changed = true;
    while (changed) {
      ++passes;
      changed = false;
      for (std::size_t e = 0; e < g_.eventuality_count(); ++e)
        changed = realise(e) || changed;
    }
    return passes;
  }

private:
  bool has_successor(vertex_index p) const { return open_[p] || live_[p] > 0; }

  bool lacks_successor(vertex_index s) const {
    // Obligations not yet turned into prestates are unexplored ones.
    const state_record& st = g_.state_at(s);
    if (!optimistic_ && st.obligations.size() < st.unresolved.size())
      return true;
    for (vertex_index p : g_.state_at(s).obligations)
      if (!has_successor(p))
        return true;
    return false;
  }

  // Removes the doomed states and, through their prestates, every state
  // left without a successor for some obligation.
  void remove_doomed() {
    while (!doomed_.empty()) {
      vertex_index s = doomed_.back();
      doomed_.pop_back();
      if (!alive_[s])
        continue;
      alive_[s] = 0;
      for (vertex_index p : g_.state_at(s).prestates)
        if (--live_[p] == 0 && !open_[p])
          for (vertex_index parent : g_.prestate_at(p).parents)
            if (alive_[parent])
              doomed_.push_back(parent);
    }
  }

  // Whether the i-th obligation of state s holds the successors of the
  // moves by which the eventuality's coalition pursues it, that is whether
  // the eventuality's next-time node demands part of it. Only those
  // successors must realise it: along the coalition's other moves the
  // eventuality is not pursued.
  bool pursues(const state_record& st, std::size_t i,
               std::int32_t next) const {
    const auto by = st.unresolved[i].demanded_by;
    return std::find(by.begin(), by.end(), next) != by.end();
  }

  // The obligations of s that pursue the eventuality and have no state
  // known to realise it.
  std::size_t unmet(vertex_index s, std::int32_t next) const {
    const state_record& st = g_.state_at(s);
    std::size_t count = 0;
    for (std::size_t i = 0; i < st.obligations.size(); ++i)
      if (pursues(st, i, next) && good_[st.obligations[i]] != 2)
        ++count;
    return count;
  }

  // The least fixpoint of realisation for one eventuality; removes the
  // states that postpone it without realising it. True when any went.
  bool realise(std::size_t e) {
    const std::int32_t next =
        c_.nodes[static_cast<std::size_t>(c_.eventualities[e].node)]
            .unfolding;
    std::vector<vertex_index> waiting;
    for (vertex_index s : g_.pending_states(e))
      if (alive_[s]) {
        waiting.push_back(s);
        pending_[s] = 1;
      }
    if (waiting.empty())
      return false;
    std::vector<vertex_index> touched, ready;
    for (vertex_index s : waiting) {
      const state_record& st = g_.state_at(s);
      for (std::size_t i = 0; i < st.obligations.size(); ++i) {
        const vertex_index p = st.obligations[i];
        if (!pursues(st, i, next) || good_[p] != 0)
          continue;
        touched.push_back(p);
        bool good = open_[p];
        for (vertex_index u : g_.prestate_at(p).states)
          good = good || (alive_[u] && !pending_[u]);
        good_[p] = good ? 2 : 1;
      }
    }
    for (vertex_index s : waiting)
      if (unmet(s, next) == 0)
        ready.push_back(s);
    while (!ready.empty()) {
      vertex_index s = ready.back();
      ready.pop_back();
      if (realised_[s])
        continue;
      realised_[s] = 1;
      for (vertex_index p : g_.state_at(s).prestates) {
        if (good_[p] == 2)
          continue;
        if (good_[p] == 0)
          touched.push_back(p);
        good_[p] = 2;
        for (vertex_index parent : g_.prestate_at(p).parents)
          if (pending_[parent] && !realised_[parent] && alive_[parent] &&
              unmet(parent, next) == 0)
            ready.push_back(parent);
      }
    }
    bool removed = false;
    for (vertex_index s : waiting) {
      if (!realised_[s]) {
        doomed_.push_back(s);
        removed = true;
      }
      pending_[s] = 0;
      realised_[s] = 0;
    }
    for (vertex_index p : touched)
      good_[p] = 0;
    remove_doomed();
    return removed;
  }

  const closure& c_;
  const search_graph& g_;
  const bool optimistic_;
  std::vector<char>& alive_;
  std::vector<char> open_;
  std::vector<std::size_t> live_;
  std::vector<char> pending_, realised_;
  std::vector<char> good_; // per prestate: 0 unknown, 1 no, 2 yes
  std::vector<vertex_index> doomed_;
};

} // namespace

std::size_t narrow_to_survivors(const closure& c, const search_graph& g,
                                unexplored mode, std::vector<char>& alive) {
  return survival(c, g, mode, alive).run();
}

} // namespace vorn::solver

#include "solver/Survivors.hpp"

#include <cstddef>

namespace vorn::solver {
namespace {

class survival {
public:
  survival(const search_graph& g, unexplored mode, std::vector<char>& alive)
      : g_(g), optimistic_(mode == unexplored::optimistic), alive_(alive),
        open_(g.prestate_count(), 0),
        live_(g.prestate_count(), 0), pending_(g.state_count(), 0),
        realised_(g.state_count(), 0), missing_(g.state_count(), 0),
        good_(g.prestate_count(), 0) {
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

  // The least fixpoint of realisation for one eventuality; removes the
  // states that postpone it without realising it. True when any went.
  bool realise(std::size_t e) {
    std::vector<vertex_index> waiting;
    for (vertex_index s : g_.pending_states(e))
      if (alive_[s]) {
        waiting.push_back(s);
        pending_[s] = 1;
      }
    if (waiting.empty())
      return false;
    std::vector<vertex_index> touched, ready;
    for (vertex_index s : waiting)
      for (vertex_index p : g_.state_at(s).obligations) {
        if (good_[p] != 0)
          continue;
        touched.push_back(p);
        bool good = open_[p];
        for (vertex_index u : g_.prestate_at(p).states)
          good = good || (alive_[u] && !pending_[u]);
        good_[p] = good ? 2 : 1;
      }
    for (vertex_index s : waiting) {
      std::size_t missing = 0;
      for (vertex_index p : g_.state_at(s).obligations)
        missing += good_[p] == 1 ? 1 : 0;
      missing_[s] = missing;
      if (missing == 0)
        ready.push_back(s);
    }
    while (!ready.empty()) {
      vertex_index s = ready.back();
      ready.pop_back();
      realised_[s] = 1;
      for (vertex_index p : g_.state_at(s).prestates) {
        if (good_[p] == 2)
          continue;
        if (good_[p] == 0)
          touched.push_back(p);
        good_[p] = 2;
        for (vertex_index parent : g_.prestate_at(p).parents)
          if (pending_[parent] && !realised_[parent] && alive_[parent] &&
              --missing_[parent] == 0)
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

  const search_graph& g_;
  const bool optimistic_;
  std::vector<char>& alive_;
  std::vector<char> open_;
  std::vector<std::size_t> live_;
  std::vector<char> pending_, realised_;
  std::vector<std::size_t> missing_;
  std::vector<char> good_; // per prestate: 0 unknown, 1 no, 2 yes
  std::vector<vertex_index> doomed_;
};

} // namespace

std::size_t narrow_to_survivors(const search_graph& g, unexplored mode,
                                std::vector<char>& alive) {
  return survival(g, mode, alive).run();
}

} // namespace vorn::solver

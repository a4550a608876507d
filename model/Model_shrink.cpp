#include "model/Model_shrink.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace vorn::model {
namespace {

// The reachable states in breadth-first order from the initial one.
std::vector<state_index> reachable_order(const game_model& m) {
  std::vector<bool> seen(m.states.size(), false);
  std::vector<state_index> order{m.initial};
  seen[m.initial] = true;
  for (std::size_t i = 0; i < order.size(); ++i)
    for (state_index t : m.states[order[i]].next)
      if (!seen[t]) {
        seen[t] = true;
        order.push_back(t);
      }
  return order;
}

// Block numbers of the states in order (others keep none): equal numbers
// for states that no formula can tell apart. Starts from propositions and
// moves, then splits blocks by the blocks of the successors until no block
// splits. Blocks are numbered by their first member in order.
std::vector<std::size_t> blocks_of(const game_model& m,
                                   const std::vector<state_index>& order) {
  const std::size_t none = m.states.size();
  std::vector<std::size_t> block(m.states.size(), none);
  std::size_t count = 0;
  {
    // By hash: the first state in order with its propositions and moves,
    // compared in place (a model may have millions of states).
    auto label_hash = [&](state_index s) {
      std::size_t h = m.states[s].true_propositions.size();
      for (std::size_t p : m.states[s].true_propositions)
        h = h * 1000003u ^ p;
      for (std::uint64_t moves : m.states[s].moves)
        h = h * 1000003u ^ static_cast<std::size_t>(moves);
      return h;
    };
    auto same_label = [&](state_index a, state_index b) {
      return m.states[a].true_propositions == m.states[b].true_propositions &&
             m.states[a].moves == m.states[b].moves;
    };
    std::unordered_multimap<std::size_t, state_index> first;
    for (state_index s : order) {
      const std::size_t h = label_hash(s);
      auto [from, to] = first.equal_range(h);
      auto it = std::find_if(from, to, [&](const auto& entry) {
        return same_label(entry.second, s);
      });
      if (it != to) {
        block[s] = block[it->second];
      } else {
        block[s] = count++;
        first.emplace(h, s);
      }
    }
  }
  // A state's signature is its block and the blocks of its successors in
  // move vector order. Signatures are compared in place, found by their
  // hash: a state may have millions of move vectors.
  auto signature_hash = [&](state_index s) {
    std::size_t h = block[s];
    for (state_index t : m.states[s].next)
      h = h * 1000003u ^ block[t];
    return h;
  };
  auto same_signature = [&](state_index a, state_index b) {
    const std::vector<state_index>& x = m.states[a].next;
    const std::vector<state_index>& y = m.states[b].next;
    if (block[a] != block[b] || x.size() != y.size())
      return false;
    for (std::size_t i = 0; i < x.size(); ++i)
      if (block[x[i]] != block[y[i]])
        return false;
    return true;
  };
  while (true) {
    // By hash: the first member of each new block with that hash.
    std::unordered_multimap<std::size_t, state_index> firsts;
    firsts.reserve(count); // refinement never merges blocks
    std::vector<std::size_t> refined(m.states.size(), none);
    std::size_t refined_count = 0;
    for (state_index s : order) {
      const std::size_t h = signature_hash(s);
      auto [from, to] = firsts.equal_range(h);
      auto it = std::find_if(from, to, [&](const auto& entry) {
        return same_signature(entry.second, s);
      });
      if (it != to) {
        refined[s] = refined[it->second];
      } else {
        refined[s] = refined_count++;
        firsts.emplace(h, s);
      }
    }
    block = std::move(refined);
    // Refinement never merges blocks: the same count means nothing split.
    if (refined_count == count)
      return block;
    count = refined_count;
  }
}

} // namespace

game_model shrink(game_model m) {
  const std::vector<state_index> order = reachable_order(m);
  const std::vector<std::size_t> block = blocks_of(m, order);
  game_model out;
  out.agents = m.agents;
  out.propositions = m.propositions;
  out.initial = block[m.initial];
  for (state_index s : order) {
    if (block[s] < out.states.size())
      continue; // a later member of a block already made
    model_state st = std::move(m.states[s]);
    for (state_index& t : st.next)
      t = block[t];
    out.states.push_back(std::move(st));
  }
  return out;
}

} // namespace vorn::model

#include "model/Model_checker.hpp"

#include <algorithm>
#include <deque>
#include <string>

namespace vorn::model {

// The agents of a coalition as positions in the model's move vectors.
struct model_checker::coalition_moves {
  std::vector<bool> controls; // one flag per agent of the model
};

model_checker::model_checker(const game_model& m)
    : model_(m), predecessors_(m.states.size()) {
  std::vector<state_index> last_seen(m.states.size(), m.states.size());
  for (state_index s = 0; s < m.states.size(); ++s)
    for (state_index t : m.states[s].next)
      if (last_seen[t] != s) {
        last_seen[t] = s;
        predecessors_[t].push_back(s);
      }
}

model_checker::coalition_moves
model_checker::positions_of(const agent_set& coalition) const {
  coalition_moves c{std::vector<bool>(model_.agents.size(), false)};
  coalition.for_each([&](agent a) {
    auto it = std::lower_bound(model_.agents.begin(), model_.agents.end(), a);
    if (it == model_.agents.end() || *it != a) {
      std::string listed;
      for (agent b : model_.agents)
        listed += (listed.empty() ? "" : ", ") + std::to_string(b);
      throw unknown_agent_error(
          "agent " + std::to_string(a) +
          " of the formula is not an agent of the model (its agents: " +
          (listed.empty() ? "none" : listed) + ")");
    }
    c.controls[static_cast<std::size_t>(it - model_.agents.begin())] = true;
  });
  return c;
}

namespace {

// The offsets in the move vector index of every joint move of the agents
// whose controls flag equals chosen: the index of a vector is the sum of
// each agent's move times the product of the move counts after it.
void offsets_of(const std::vector<std::uint64_t>& moves,
                const std::vector<bool>& controls, bool chosen,
                std::vector<std::size_t>& out) {
  out.assign(1, 0);
  std::size_t weight = 1;
  for (std::size_t i = moves.size(); i-- > 0;) {
    if (controls[i] == chosen && moves[i] > 1) {
      const std::size_t before = out.size();
      for (std::uint64_t d = 1; d < moves[i]; ++d)
        for (std::size_t k = 0; k < before; ++k)
          out.push_back(out[k] + d * weight);
    }
    weight *= moves[i];
  }
}

// Calls visit with the offset of each joint move of the agents whose
// controls flag is set, as offsets_of lists them, until visit returns true;
// returns whether it did. The joint moves are not listed first: a state
// with many moves is mostly decided by one of its first.
template <class Visit>
bool any_joint_offset(const std::vector<std::uint64_t>& moves,
                      const std::vector<bool>& controls, Visit&& visit) {
  struct digit {
    std::uint64_t moves;
    std::size_t weight;
  };
  std::vector<digit> digits; // controlled agents with a choice, last first
  std::size_t weight = 1;
  for (std::size_t i = moves.size(); i-- > 0;) {
    if (controls[i] && moves[i] > 1)
      digits.push_back({moves[i], weight});
    weight *= moves[i];
  }
  std::vector<std::uint64_t> played(digits.size(), 0);
  std::size_t offset = 0;
  while (true) {
    if (visit(offset))
      return true;
    std::size_t d = 0; // the first digit is the fastest, as in offsets_of
    while (d < digits.size() && ++played[d] == digits[d].moves) {
      offset -= (digits[d].moves - 1) * digits[d].weight;
      played[d] = 0;
      ++d;
    }
    if (d == digits.size())
      return false;
    offset += digits[d].weight;
  }
}

} // namespace

// The coalition can enforce target when one of its joint moves has no
// outcome outside it, whatever the others answer. Each joint move is given
// up at its first outcome outside, and the search stops at the first joint
// move that holds.
bool model_checker::can_enforce(const coalition_moves& c, state_index s,
                                const state_set& target) {
  const model_state& st = model_.states[s];
  if (st.next.size() == 1)
    return target[st.next[0]];
  offsets_of(st.moves, c.controls, false, response_offsets_);
  return any_joint_offset(st.moves, c.controls, [&](std::size_t joint) {
    for (std::size_t response : response_offsets_)
      if (!target[st.next[joint + response]])
        return false;
    return true;
  });
}

state_set model_checker::pre_image(const agent_set& coalition,
                                   const state_set& target) {
  const coalition_moves c = positions_of(coalition);
  state_set out(model_.states.size());
  for (state_index s = 0; s < out.size(); ++s)
    out[s] = can_enforce(c, s, target);
  return out;
}

// Greatest fixpoint: start from the invariant and drop the states where the
// coalition cannot stay inside; only a dropped state's predecessors can
// change their answer.
state_set model_checker::always(const agent_set& coalition,
                                const state_set& invariant) {
  const coalition_moves c = positions_of(coalition);
  state_set z = invariant;
  std::deque<state_index> to_check;
  for (state_index s = 0; s < z.size(); ++s)
    if (z[s])
      to_check.push_back(s);
  while (!to_check.empty()) {
    state_index s = to_check.front();
    to_check.pop_front();
    if (!z[s] || can_enforce(c, s, z))
      continue;
    z[s] = false;
    for (state_index p : predecessors_[s])
      if (z[p])
        to_check.push_back(p);
  }
  return z;
}

// Least fixpoint: start from the goal and add the path states from which
// the coalition can enforce a step into the set; only an added state's
// predecessors can change their answer.
state_set model_checker::until(const agent_set& coalition,
                               const state_set& path, const state_set& goal) {
  const coalition_moves c = positions_of(coalition);
  state_set z = goal;
  std::deque<state_index> to_check;
  for (state_index s = 0; s < z.size(); ++s)
    if (path[s] && !z[s])
      to_check.push_back(s);
  while (!to_check.empty()) {
    state_index s = to_check.front();
    to_check.pop_front();
    if (z[s] || !can_enforce(c, s, z))
      continue;
    z[s] = true;
    for (state_index p : predecessors_[s])
      if (path[p] && !z[p])
        to_check.push_back(p);
  }
  return z;
}

// Evaluates the subformulas of f bottom up with an explicit stack, so that
// a deeply nested formula needs no deep recursion.
const state_set& model_checker::states_where(formula f) {
  std::vector<std::pair<formula, bool>> stack{{f, false}};
  while (!stack.empty()) {
    auto [g, children_done] = stack.back();
    stack.pop_back();
    if (memo_.count(g.node()))
      continue;
    if (children_done) {
      memo_.emplace(g.node(), evaluate(g));
      continue;
    }
    stack.push_back({g, true});
    switch (g.get_kind()) {
    case kind::Neg:
    case kind::Next:
    case kind::Always:
      stack.push_back({g.sub(), false});
      break;
    case kind::And:
    case kind::Or:
    case kind::Until:
      stack.push_back({g.left(), false});
      stack.push_back({g.right(), false});
      break;
    default:
      break;
    }
  }
  return memo_.at(f.node());
}

state_set model_checker::states_where(const formula_set& set) {
  state_set out(model_.states.size(), true);
  set.for_each([&](formula f) {
    const state_set& member = states_where(f);
    for (state_index s = 0; s < out.size(); ++s)
      out[s] = out[s] && member[s];
  });
  return out;
}

// One formula whose operands are already evaluated.
state_set model_checker::evaluate(formula f) {
  const std::size_t n = model_.states.size();
  auto of = [&](formula g) -> const state_set& { return memo_.at(g.node()); };
  state_set out(n, false);
  switch (f.get_kind()) {
  case kind::Top:
    out.assign(n, true);
    return out;
  case kind::Prop: {
    auto it = std::find(model_.propositions.begin(), model_.propositions.end(),
                        f.name());
    if (it == model_.propositions.end())
      return out;
    std::size_t p = static_cast<std::size_t>(it - model_.propositions.begin());
    for (state_index s = 0; s < n; ++s) {
      const auto& t = model_.states[s].true_propositions;
      out[s] = std::binary_search(t.begin(), t.end(), p);
    }
    return out;
  }
  case kind::Neg:
    out = of(f.sub());
    out.flip();
    return out;
  case kind::And:
  case kind::Or: {
    const state_set& a = of(f.left());
    const state_set& b = of(f.right());
    for (state_index s = 0; s < n; ++s)
      out[s] = f.is(kind::And) ? a[s] && b[s] : a[s] || b[s];
    return out;
  }
  case kind::Next:
    return pre_image(f.coalition(), of(f.sub()));
  case kind::Always:
    return always(f.coalition(), of(f.sub()));
  case kind::Until:
    return until(f.coalition(), of(f.left()), of(f.right()));
  case kind::Implies:
  case kind::Eventually:
    break;
  }
  throw std::logic_error("display-only formula kind given to the checker");
}

} // namespace vorn::model

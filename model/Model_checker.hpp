#pragma once
// An ATL model checker over explicit game models, by the standard fixpoint
// algorithm. It reads formulas through their syntax alone.
//
// The one-step pre-image of a coalition A on a set Q holds the states where
// A has a joint move such that every response of the other agents leads
// into Q. Then <<A>>X f is the pre-image of [f], <<A>>G f the greatest Z
// with Z = [f] and pre(A, Z), and <<A>>(f U g) the least Z with
// Z = [g] or ([f] and pre(A, Z)); <<A>>F g is <<A>>(true U g).

#include "formula/Formula.hpp"
#include "model/Game_model.hpp"

#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace vorn::model {

// A formula that names an agent the model does not have.
struct unknown_agent_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One truth value per state, in state order.
using state_set = std::vector<bool>;

class model_checker {
public:
  // The model must be valid (see validate); it must outlive the checker.
  explicit model_checker(const game_model& m);

  // The states where f holds. Throws unknown_agent_error when f names an
  // agent that the model lacks. A proposition the model does not list is
  // false everywhere.
  const state_set& states_where(formula f);
  // The states where every member of the set holds.
  state_set states_where(const formula_set& set);
  bool holds_initially(formula f) { return states_where(f)[model_.initial]; }

private:
  struct coalition_moves; // which positions of a move vector A controls
  state_set evaluate(formula f);
  state_set pre_image(const agent_set& coalition, const state_set& target);
  state_set always(const agent_set& coalition, const state_set& invariant);
  state_set until(const agent_set& coalition, const state_set& path,
                  const state_set& goal);
  bool can_enforce(const coalition_moves& c, state_index s,
                   const state_set& target);
  coalition_moves positions_of(const agent_set& coalition) const;

  const game_model& model_;
  // Scratch for can_enforce: where the others' responses sit in a state's
  // move vector index.
  std::vector<std::size_t> response_offsets_;
  // predecessors_[t]: the states with some move vector leading to t.
  std::vector<std::vector<state_index>> predecessors_;
  std::unordered_map<const formula_node*, state_set> memo_;
};

} // namespace vorn::model

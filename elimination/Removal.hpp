#pragma once
// What the elimination phase tells of each vertex it removes, and to whom.
// The rules tell a listener only when one is given: without one, nothing is
// computed beyond the removal itself.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"

#include <optional>

namespace vorn {
struct store;
}

namespace vorn::elimination {

enum class removal_cause {
  // Prestate elimination: a prestate whose states take its place as
  // successors, or one without any state.
  prestate_bypassed,
  prestate_without_states,
  // Rule E2: an inconsistent state (construction gives it no successor), or
  // a state with a move vector that has no successor left.
  inconsistent_state,
  move_vector_without_successor,
  // Rule E3: a state that cannot realise one of its eventualities.
  unrealised_eventuality,
};

struct removal {
  vertex_id vertex = 0;
  removal_cause cause = removal_cause::prestate_bypassed;
  // inconsistent_state: a member ~f whose f is a member too.
  formula clash{};
  // move_vector_without_successor: the state's first move vector that no
  // out-edge carries any more, and the prestate of the pre-tableau that
  // vector led to (none when construction made no successor for it).
  move_vector_code move_vector = 0;
  std::optional<vertex_id> successor_prestate{};
  // unrealised_eventuality: the eventuality, as the rule examined it.
  formula eventuality{};
};

// Told of each removal just before it takes effect, on the graph as it is at
// that moment.
class removal_listener {
public:
  virtual void removing(const store& run, const removal& r) = 0;

protected:
  ~removal_listener() = default;
};

} // namespace vorn::elimination

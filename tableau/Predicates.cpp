#include "tableau/Predicates.hpp"

#include "tableau/Except.hpp"

#include <stdexcept>

namespace vorn {

agent_set agents_of(formula f) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
    return {};
  case kind::Neg:
    return agents_of(f.sub());
  case kind::And:
  case kind::Or:
    return agents_of(f.left()).union_with(agents_of(f.right()));
  case kind::Next:
  case kind::Always:
    return f.coalition().union_with(agents_of(f.sub()));
  case kind::Until:
    return f.coalition()
        .union_with(agents_of(f.left()))
        .union_with(agents_of(f.right()));
  case kind::Implies:
  case kind::Eventually:
    break;
  }
  throw except::Impossible_case();
}

agent_set agents_of_set(const formula_set& set) {
  agent_set all;
  set.for_each([&](formula f) { all = all.union_with(agents_of(f)); });
  return all;
}

bool is_primitive(const agent_set& run_agents, formula f) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
  case kind::Next:
    return true;
  case kind::Neg: {
    formula g = f.sub();
    if (g.is(kind::Prop))
      return true;
    // A negated next-time formula whose coalition is the full agent set of the run is not
    // primitive, so the answer depends on the run and not on the formula alone.
    return g.is(kind::Next) &&
           !agent_set::content_equal(g.coalition(), run_agents);
  }
  default:
    return false;
  }
}

// Some f with ~f beside it: looked for from the negation's side, which needs
// no new formula.
// ~T (the extended language's false) clashes on its own; vorn's own
// language cannot write it, and no step of a decision makes it.
bool is_inconsistent(const formula_set& set) {
  return set.exists([&](formula f) {
    return f.is(kind::Neg) && (f.sub().is(kind::Top) || set.contains(f.sub()));
  });
}

// The code tells the two shapes apart: 1 for an until, 2 for a negated always, 0 for the rest.
int eventuality_kind(formula f) {
  if (f.is(kind::Until))
    return 1;
  if (f.is(kind::Neg) && f.sub().is(kind::Always))
    return 2;
  return 0;
}

bool is_eventuality(formula f) { return eventuality_kind(f) != 0; }

move move_of_agent(agent a, const move_vector& mv) {
  for (const auto& [b, m] : mv)
    if (a == b)
      return m;
  throw std::out_of_range("agent not in move vector");
}

} // namespace vorn

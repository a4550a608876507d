#pragma once
// The atoms that every state of a formula set holds: those reached from its
// formulas by steps that leave no choice. A conjunction needs both parts, an
// always its body and its unfolding; a disjunction, an until, a negated
// always or a negated until leaves a choice, unless one of its branches is
// needed anyway, holds without atoms beside the literals needed so far, or
// cannot hold beside them. A state
// whose atoms are these is the smallest of its formula set, and needs no
// search for a smaller one. When no choice is left and the literals needed
// do not clash, the formulas hold with these atoms and these literals alone:
// the set has one smallest state, and needs no SAT search at all.

#include "solver/Closure.hpp"

#include <cstdint>
#include <vector>

namespace vorn::solver {

struct forced_atoms {
  std::vector<std::int32_t> nexts;   // next-time nodes, sorted
  std::vector<std::int32_t> pending; // eventualities, sorted
  // No choice is left and nothing clashes: the formulas hold wherever the
  // literals below hold, whatever the other propositions are, with no atom
  // beyond the ones above.
  bool decided = false;
  // When decided: p + 1 for a proposition p needed true, -(p + 1) for one
  // needed false, in the order of the propositions.
  std::vector<std::int32_t> literals;
};

// Keeps its tables between formula sets, clearing only what one used.
class atom_forcing {
public:
  explicit atom_forcing(const closure& c);
  forced_atoms of(const std::vector<std::int32_t>& formulas);

private:
  const node& at(std::int32_t id) const {
    return c_.nodes[static_cast<std::size_t>(id)];
  }
  bool needed(std::int32_t id) const;
  void need(std::int32_t id);
  void postpone(const node& n);
  void drain();
  bool excluded(std::int32_t id);
  bool entailed(std::int32_t id);
  signed char compound_value(std::int32_t id);
  bool settled(std::int32_t id);
  bool resolve(std::int32_t id);
  void clear();

  const closure& c_;
  std::vector<char> needed_;         // per node
  std::vector<signed char> literal_; // per proposition: 1, -1, 0 if free
  std::vector<std::int32_t> reached_, todo_, choices_;
  bool clash_ = false; // a literal and its negation, or falsity, needed
  // Per node: the pass over the choices its value was found in, and that
  // value.
  static constexpr signed char open = 0, known_true = 1, known_false = -1;
  std::uint64_t pass_ = 0;
  std::vector<std::uint64_t> memo_pass_;
  std::vector<signed char> memo_;
  forced_atoms out_;
};

} // namespace vorn::solver

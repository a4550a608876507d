#pragma once
// The vertices of the tableau: prestates and states.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

using vertex_id = std::uint32_t;

// A next-time member of a state, numbered for the successor rule: a positive
// entry <<A>>X f has positive index i >= 0 (and negative index -1), a negative
// entry ~<<A>>X f has negative index j >= 0 (and positive index -1).
struct nexttime_entry {
  std::int64_t pos;
  std::int64_t neg;
  formula f;
  bool positive() const { return pos >= 0; }
};
using nexttime_list = std::vector<nexttime_entry>;

// A prestate or a state; immutable once built. A prestate is a formula set
// still to be expanded; a state is a fully expanded set, which has
// successors by move vector.
struct vertex {
  std::string name;
  std::string kind; // "Prestate" or "State"
  formula_set formulae;
  // All move vectors of a state; a prestate has none (null).
  std::shared_ptr<const movec_space> movecs;
  bool inconsistant = false;
  bool eventualities_listed = false; // see eventualities
  nexttime_list lst_nexttime;
  std::int64_t nb_pos_nexttime = -1;
  std::int64_t nb_neg_nexttime = -1;
  // The members that are eventualities, ascending; the store lists them
  // unless the maker already has.
  std::vector<formula> eventualities;
  // The text numbers of the members, ascending; made on first use.
  mutable std::unique_ptr<std::vector<std::uint32_t>> member_texts;

  bool is_state() const { return kind.rfind("State", 0) == 0; }
  movec_code movec_count() const { return movecs ? movecs->count : 0; }
};

} // namespace vorn

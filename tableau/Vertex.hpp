#pragma once
// The vertices of the tableau: prestates and states.

#include "formula/Formula.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex_kind.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vorn {

// The number of a vertex in the store of its run; the graphs hold numbers.
using vertex_id = std::uint32_t;

// A next-time member of a state, numbered for the successor rule: a positive
// entry <<A>>X f has positive index i >= 0 (and negative index -1), a negative
// entry ~<<A>>X f has negative index j >= 0 (and positive index -1).
struct next_time_entry {
  std::int64_t positive_index;
  std::int64_t negative_index;
  formula f;
  bool positive() const { return positive_index >= 0; }
};
using next_time_list = std::vector<next_time_entry>;

// A prestate or a state; immutable once built. A prestate is a formula set
// still to be expanded; a state is a fully expanded set, which has
// successors by move vector.
struct vertex {
  std::string name;
  vertex_kind kind = vertex_kind::prestate;
  formula_set formulae;
  // All move vectors of a state; a prestate has none (null).
  std::shared_ptr<const move_vector_space> move_vectors;
  bool inconsistent = false;
  bool eventualities_listed = false; // see eventualities
  next_time_list next_time_entries;
  std::int64_t positive_next_count = -1;
  std::int64_t negative_next_count = -1;
  // The members that are eventualities, ascending; the store lists them
  // unless the maker already has.
  std::vector<formula> eventualities;
  // The text numbers of the members, ascending; made on first use.
  mutable std::unique_ptr<std::vector<std::uint32_t>> member_texts;

  bool is_state() const { return kind == vertex_kind::state; }
  bool is_prestate() const { return kind == vertex_kind::prestate; }
  move_vector_code move_vector_count() const {
    return move_vectors ? move_vectors->count : 0;
  }
};

} // namespace vorn

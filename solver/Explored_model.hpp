#pragma once
// What a satisfiable fast decision hands to model construction: the part of
// its explored graph that is sure to survive and is reachable from a sure
// state of the initial prestate. Its vertices pair a prestate with one of
// its states, because one state (an atom set) may serve prestates whose
// propositions differ.
//
// The model is held in a few flat arrays, its records pointing into them by
// number: it lives beside the whole explored graph while it is copied out
// of it, and a list per vertex and per successor cost an allocation each and
// more than half of the model's bytes (ctl_counter 16: 500 bytes a vertex).
// What depends on the state alone (its next-time nodes, its eventualities,
// its successors) is kept once per state, however many vertices it serves.

#include "solver/Successor_obligations.hpp"

#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace vorn::solver {

// A stretch of one of the model's arrays.
struct explored_range {
  std::uint32_t begin = 0;
  std::uint32_t size = 0;
};

// One per successor obligation of a state: the obligation (the formulas of
// its prestate, each demanded by a next-time node of the state), and the
// vertices of the sure states of its prestate.
struct explored_successor {
  std::uint32_t prestate = 0;   // the search's number
  std::uint32_t formulas = 0;   // as explored_model::formula_sets[formulas]
  explored_range demanded_by;   // in explored_model::nodes
  explored_range vertices;      // in explored_model::vertex_numbers
};

// A state of the search, as the model reads it.
struct explored_state {
  explored_range nexts;      // in explored_model::nodes: next-time nodes
  explored_range pending;    // in explored_model::nodes: eventualities
  explored_range successors; // in explored_model::successor_list
};

struct explored_vertex {
  std::uint32_t prestate = 0;  // numbers of the search, for names
  std::uint32_t state = 0;
  // The prestate's formulas (nodes), as explored_model::formula_sets[formulas].
  std::uint32_t formulas = 0;
  std::uint32_t shared = 0;    // its state, as explored_model::states[shared]
  // Propositions (closure numbers, in explored_model::propositions) true in
  // an assignment that satisfies the prestate's formulas with no next-time
  // atom beyond the state's.
  explored_range true_propositions;
};

// The first vertex is the initial one. The formulas of a prestate are kept
// once, however many vertices and obligations have them: a model may have
// millions of vertices, each the successor of another.
struct explored_model {
  std::vector<explored_vertex> vertices;
  std::vector<explored_state> states;
  std::vector<explored_successor> successor_list;
  std::vector<std::int32_t> nodes;
  std::vector<std::uint32_t> vertex_numbers;
  std::vector<std::uint32_t> propositions;
  std::vector<std::vector<std::int32_t>> formula_sets;

  std::span<const std::int32_t> formulas(const explored_vertex& v) const {
    return formula_sets[v.formulas];
  }
  std::span<const std::int32_t> nexts(const explored_vertex& v) const {
    return slice(nodes, states[v.shared].nexts);
  }
  std::span<const std::int32_t> pending(const explored_vertex& v) const {
    return slice(nodes, states[v.shared].pending);
  }
  std::span<const std::uint32_t>
  true_propositions(const explored_vertex& v) const {
    return slice(propositions, v.true_propositions);
  }
  std::span<const explored_successor>
  successors(const explored_vertex& v) const {
    return slice(successor_list, states[v.shared].successors);
  }
  std::span<const std::uint32_t>
  vertices_of(const explored_successor& s) const {
    return slice(vertex_numbers, s.vertices);
  }
  obligation_ref demand(const explored_successor& s) const {
    return {formula_sets[s.formulas], slice(nodes, s.demanded_by)};
  }

  // Appends a list to one of the arrays, for a range of it. An array past
  // 32-bit numbers (16 GB of node numbers) is memory run out, not a model
  // read wrong.
  template <class T, class List>
  static explored_range append(std::vector<T>& to, const List& list) {
    const std::size_t begin = to.size();
    to.insert(to.end(), list.begin(), list.end());
    if (to.size() > UINT32_MAX)
      throw std::bad_alloc();
    return {static_cast<std::uint32_t>(begin),
            static_cast<std::uint32_t>(to.size() - begin)};
  }

private:
  template <class T>
  static std::span<const T> slice(const std::vector<T>& of, explored_range r) {
    return std::span<const T>(of).subspan(r.begin, r.size);
  }
};

} // namespace vorn::solver

#pragma once
// The part of the tableau that a fast decision has explored: prestates
// (formula sets that some successor must satisfy) with the states found for
// them so far, and states (atom sets, see Expansion_solver) with their
// successor obligations. Both are shared by content: a formula set or an
// atom set met again is the same vertex.

#include "solver/Content_index.hpp"
#include "solver/Expansion_solver.hpp"
#include "solver/Obligations.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vorn::solver {

using vertex_index = std::uint32_t;

struct prestate_record {
  std::vector<std::int32_t> formulas;  // sorted node ids
  std::vector<vertex_index> states;    // found so far
  std::vector<vertex_index> parents;   // states that must reach it
  std::size_t live_states = 0;         // states not known to be dead
  bool exhausted = false;              // every minimal state is found
  bool dead = false;                   // exhausted, every state dead
  // Its formulas leave no choice: its first state is its one smallest, and
  // every other holds all its atoms.
  bool decided = false;
  // Rounds that asked it for more (beside the flags: no larger record).
  std::uint32_t requests = 0;
  // When it has no state at all: formulas that have none together.
  std::vector<std::int32_t> core;
  // Kept for a model when its formulas leave no choice: the literals that
  // make them hold beside any of its states (see forced_atoms).
  std::optional<std::vector<std::int32_t>> literals;
};

struct state_record {
  std::vector<int> atoms;                  // the key
  std::vector<std::int32_t> nexts;         // its next-time nodes
  std::vector<std::int32_t> pending;       // postponed eventualities
  // Its obligations, turned into prestates one by one as the search needs
  // them (most states die at one of their first): `obligations` holds the
  // prestates of the first ones, `unresolved` all, in order, each with the
  // next-time node that demands each of its formulas.
  obligation_list unresolved;
  std::vector<vertex_index> obligations;   // prestates
  std::vector<vertex_index> prestates;     // prestates it is a state of
  bool dead = false;                       // cannot be in any model
  // The first of `unresolved` are those of the one-step rule, the moves of
  // a model; those after are implied by parts of its next-time formulas
  // (see the search's add_implied_obligations), added once. Beside `dead`,
  // so that the record is no larger: a search may hold millions.
  bool implied_added = false;
  std::uint32_t one_step_obligations = 0;
};

class search_graph {
public:
  explicit search_graph(std::size_t eventualities)
      : pending_states_(eventualities) {}

  // The prestate of a formula set, made when new (`fresh`).
  vertex_index prestate(std::span<const std::int32_t> formulas, bool& fresh);
  // Whether a state of these atoms was made.
  bool has_state(const std::vector<int>& atoms) const;
  // The state of an atom set, made from `found` when new (`fresh`).
  vertex_index state(expansion_solver::found_state&& found, bool& fresh);
  void attach(vertex_index prestate, vertex_index state);

  prestate_record& prestate_at(vertex_index i) { return prestates_[i]; }
  state_record& state_at(vertex_index i) { return states_[i]; }
  const prestate_record& prestate_at(vertex_index i) const {
    return prestates_[i];
  }
  const state_record& state_at(vertex_index i) const { return states_[i]; }
  std::size_t prestate_count() const { return prestates_.size(); }
  std::size_t state_count() const { return states_.size(); }
  std::size_t eventuality_count() const { return pending_states_.size(); }
  // Every state found that postpones the eventuality.
  const std::vector<vertex_index>& pending_states(std::size_t e) const {
    return pending_states_[e];
  }

private:
  std::vector<prestate_record> prestates_;
  std::vector<state_record> states_;
  content_index prestate_index_; // by formulas
  content_index state_index_;    // by atoms
  std::vector<std::vector<vertex_index>> pending_states_;
};

} // namespace vorn::solver

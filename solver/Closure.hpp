#pragma once
// The fast engine's own copy of a formula: the negation normal form of the
// input, hash-consed into a numbered table of nodes, with coalitions as bit
// sets over the agents of the input. The decision reads only this table, so
// it never touches the formula factory and can run on any thread.
//
// Negation is pushed down to the propositions. A negated next-time formula
// keeps its own kind ("the coalition cannot enforce"), and the negated
// fixpoints keep theirs, because ATL has no positive dual for them; a negated
// next-time formula whose coalition is the whole agent set becomes a
// next-time formula of the empty coalition, which says the same over exactly
// these agents.

#include "formula/Formula.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorn::solver {

// A set of agents, numbered 0.. in the order of the input's agent numbers.
class coalition_bits {
public:
  coalition_bits() = default;
  explicit coalition_bits(std::size_t agents) : words_((agents + 63) / 64) {}
  void add(std::size_t agent) { words_[agent / 64] |= word{1} << (agent % 64); }
  bool contains(std::size_t agent) const {
    return (words_[agent / 64] >> (agent % 64)) & 1;
  }
  bool disjoint_from(const coalition_bits& other) const;
  bool subset_of(const coalition_bits& other) const;
  bool empty() const;
  void unite(const coalition_bits& other);
  friend bool operator==(const coalition_bits&, const coalition_bits&) = default;
  const auto& words() const { return words_; }

private:
  using word = std::uint64_t;
  std::vector<word> words_;
};

enum class node_kind : std::uint8_t {
  truth,
  falsity,
  literal,      // a proposition or its negation
  conjunction,  // first, second
  disjunction,  // first, second
  next,         // the coalition can enforce `first` at the next step
  next_dual,    // the coalition cannot prevent `first` at the next step
  always,       // the coalition can keep `first` forever
  until,        // the coalition can enforce `first` until `second`
  always_dual,  // not always: `first` is the negated body
  until_dual,   // not until: `first`, `second` are the negated arguments
};

struct node {
  node_kind kind = node_kind::truth;
  bool positive = true;        // literal: p or ~p
  std::uint32_t proposition = 0;
  std::uint32_t coalition = 0; // index into closure::coalitions
  std::int32_t first = -1;
  std::int32_t second = -1;
  // Fixpoints: the next-time node of their one-step unfolding.
  std::int32_t unfolding = -1;
  // until and always_dual: their number among the eventualities, else -1.
  std::int32_t eventuality = -1;
};

struct closure {
  std::size_t agents = 0;
  std::size_t propositions = 0;
  std::vector<std::string> proposition_names; // for messages and tests
  std::vector<coalition_bits> coalitions; // distinct by content
  std::vector<node> nodes;
  std::vector<std::int32_t> input;        // the input formulas, sorted
  // Per eventuality: its node and the node whose truth fulfils it now (the
  // second argument of an until, the negated body of a negated always).
  struct eventuality_entry {
    std::int32_t node = -1;
    std::int32_t fulfilment = -1;
  };
  std::vector<eventuality_entry> eventualities;

  bool is_whole(std::uint32_t coalition) const;
};

// Builds the closure of a formula set. Runs on the caller's thread: it reads
// formula values. Recursion follows the nesting of the formula.
closure translate(const formula_set& input);

} // namespace vorn::solver

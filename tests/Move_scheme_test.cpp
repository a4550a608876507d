// The moves of a model state: over every move vector of small schemes, each
// positive formula's coalition has a joint move that enforces it whatever
// the others play, each negative formula is chosen against every joint move
// of its coalition by some response, and what a vector demands is a set the
// one-step rule provides a successor for.

#include "model/Move_scheme.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vorn::model::coalition_flags;
using vorn::model::move_scheme;

struct scheme_case {
  std::string name;
  std::size_t agents;
  std::vector<coalition_flags> positives, negatives;
  std::vector<std::uint64_t> moves;
};

void PrintTo(const scheme_case& c, std::ostream* os) { *os << c.name; }

// The moves of each agent in vector v, first agent most significant.
std::vector<std::uint64_t> digits_of(std::uint64_t v,
                                     const std::vector<std::uint64_t>& moves) {
  std::vector<std::uint64_t> out(moves.size());
  for (std::size_t a = moves.size(); a-- > 0;) {
    out[a] = v % moves[a];
    v /= moves[a];
  }
  return out;
}

// Whether vectors x and y agree on every agent of the coalition.
bool same_joint_move(const std::vector<std::uint64_t>& x,
                     const std::vector<std::uint64_t>& y,
                     const coalition_flags& coalition) {
  for (std::size_t a = 0; a < x.size(); ++a)
    if (coalition[a] && x[a] != y[a])
      return false;
  return true;
}

bool disjoint(const coalition_flags& x, const coalition_flags& y) {
  for (std::size_t a = 0; a < x.size(); ++a)
    if (x[a] && y[a])
      return false;
  return true;
}

bool inside(const coalition_flags& x, const coalition_flags& y) {
  for (std::size_t a = 0; a < x.size(); ++a)
    if (x[a] && !y[a])
      return false;
  return true;
}

class Move_scheme_cases : public ::testing::TestWithParam<scheme_case> {};

TEST_P(Move_scheme_cases, EveryFormulaIsAnsweredAndEveryDemandIsCompatible) {
  const scheme_case& c = GetParam();
  const move_scheme scheme(c.positives, c.negatives, c.agents);
  EXPECT_EQ(scheme.moves(), c.moves);
  const std::uint64_t count = scheme.vector_count(1u << 20);
  ASSERT_GT(count, 0u);
  std::vector<move_scheme::demand> demands;
  std::vector<std::vector<std::uint64_t>> digits;
  for (std::uint64_t v = 0; v < count; ++v) {
    demands.push_back(scheme.demand_of(v));
    digits.push_back(digits_of(v, scheme.moves()));
  }
  for (std::uint64_t v = 0; v < count; ++v) {
    const move_scheme::demand& d = demands[v];
    for (std::size_t x = 0; x < d.positives.size(); ++x)
      for (std::size_t y = x + 1; y < d.positives.size(); ++y)
        EXPECT_TRUE(disjoint(c.positives[d.positives[x]],
                             c.positives[d.positives[y]]))
            << "vector " << v << " enforces overlapping coalitions";
    if (d.negative) {
      for (std::size_t i : d.positives)
        EXPECT_TRUE(inside(c.positives[i], c.negatives[*d.negative]))
            << "vector " << v << " enforces a positive formula outside the "
            << "coalition of the negative one it chooses";
    }
  }
  // Some joint move of the coalition enforces the positive formula against
  // every response.
  for (std::size_t i = 0; i < c.positives.size(); ++i) {
    bool enforceable = false;
    for (std::uint64_t joint = 0; joint < count && !enforceable; ++joint) {
      bool all = true;
      for (std::uint64_t v = 0; v < count && all; ++v)
        if (same_joint_move(digits[joint], digits[v], c.positives[i]))
          all = std::count(demands[v].positives.begin(),
                           demands[v].positives.end(), i) == 1;
      enforceable = all;
    }
    EXPECT_TRUE(enforceable) << "positive formula " << i;
  }
  // Against every joint move of the coalition, some response chooses the
  // negative formula.
  for (std::size_t j = 0; j < c.negatives.size(); ++j)
    for (std::uint64_t joint = 0; joint < count; ++joint) {
      bool answered = false;
      for (std::uint64_t v = 0; v < count && !answered; ++v)
        answered = same_joint_move(digits[joint], digits[v], c.negatives[j]) &&
                   demands[v].negative == j;
      EXPECT_TRUE(answered) << "negative formula " << j
                            << " against the joint move of vector " << joint;
    }
}

// Agents 0, 1, 2 of a model of three agents.
const coalition_flags none3{false, false, false};
const coalition_flags a0{true, false, false};
const coalition_flags a1{false, true, false};
const coalition_flags a2{false, false, true};
const coalition_flags a01{true, true, false};
const coalition_flags a02{true, false, true};

INSTANTIATE_TEST_SUITE_P(
    Model, Move_scheme_cases,
    ::testing::Values(
        // One formula of either kind per agent: the two agents outside a
        // negative coalition reach every sum of three with two votes each
        // (27 vectors; gathered on two agents, 4 * 4 * 2).
        scheme_case{"fan", 3, {a0, a1, a2}, {a0, a1, a2}, {3, 3, 3}},
        // Four negatives of agent 0 answered by agent 1 alone: 4 votes.
        scheme_case{"one_outsider",
                    2,
                    {{false, true}},
                    {{true, false}, {true, false}, {true, false}, {true, false}},
                    {1, 5}},
        // The empty coalition: its positive formula is always enforced, its
        // negative ones answered by every agent; agent 0 answers them all.
        scheme_case{"empty_coalition", 3, {none3, a0}, {none3, none3, a1},
                    {4, 1, 1}},
        // A coalition of two agents, which must both name its formula; one
        // agent alone answers the negative formula of agents 0 and 2.
        scheme_case{"pair", 3, {a01, a2, a0}, {a0, a1, a02}, {5, 4, 2}},
        // Agents 1 and 2 alone answer a negative formula each; agent 0,
        // the third outsider of two others, needs none but its vote 0.
        scheme_case{"one_outsider_each", 3, {}, {a01, a02, a0, a1, none3},
                    {1, 5, 5}},
        // No negative formula: no votes; an agent of no formula has one
        // move.
        scheme_case{"no_negatives", 3, {a0, a0, a01}, {}, {3, 1, 1}},
        // Agent 0 is inside every negative coalition and needs no votes.
        scheme_case{"inside_all", 3, {a0}, {a01, a02}, {1, 2, 2}}),
    [](const ::testing::TestParamInfo<scheme_case>& info) {
      return info.param.name;
    });

} // namespace

#pragma once
// The moves of a model state, from the next-time formulas it holds: only as
// many as those formulas need, not the tableau's.
//
// An agent has one move for each positive formula <<A>>X f whose coalition
// holds it, and some votes when it stands outside the coalition of some
// negative formula ~<<B>>X g (at least one move in all). A positive formula
// is enforced when every agent of its coalition names it (always, for the
// empty coalition); of the N negative formulas, the one numbered by the sum
// of all votes modulo N is chosen when every agent outside its coalition
// votes. The formulas a vector enforces have disjoint coalitions, and the
// coalition of a chosen negative holds theirs, so the one-step rule gives
// every vector a successor that holds their bodies.
//
// The agents outside B (at least one: a negative formula of every agent is
// <<>>X ~g), with v_a votes each, can make their votes add up to any number
// from 0 to the sum of their v_a - 1, whatever the others play, so they
// choose ~<<B>>X g against every joint move of B once that sum reaches
// N - 1. The votes are the cheaper (in move vectors) of two ways to meet
// this for every negative formula: as many for each agent as the smallest
// group of outsiders needs, or one each and the missing ones on the
// outsider with the most moves. The tableau gives every agent N votes:
// with n agents that each have one formula of either kind of their own,
// (n + 1)^n move vectors, here the fewer of 3^n and 2^(n - 2) (n + 1)^2.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorn::model {

// A coalition as one flag per agent of the model, in agent order.
using coalition_flags = std::vector<bool>;

class move_scheme {
public:
  // The coalitions of the state's positive and of its negative next-time
  // formulas, each formula once; no negative coalition holds every agent.
  move_scheme(std::vector<coalition_flags> positives,
              std::vector<coalition_flags> negatives, std::size_t agents);

  // One count (>= 1) per agent.
  const std::vector<std::uint64_t>& moves() const { return moves_; }
  // The number of move vectors (the product of the moves), or 0 when it
  // passes limit.
  std::uint64_t vector_count(std::uint64_t limit) const;

  // How each agent plays a move vector (a number in the mixed radix of the
  // moves, the first agent's move most significant).
  struct play {
    // Per agent: the positive formula it names, or none when it votes.
    std::vector<std::optional<std::size_t>> named;
    std::uint64_t vote_sum = 0;
  };
  play play_of(std::uint64_t vector) const;

  // What a vector enforces and chooses: positive formulas by number,
  // ascending, and the chosen negative one.
  struct demand {
    std::vector<std::size_t> positives;
    std::optional<std::size_t> negative;
  };
  demand demand_of(std::uint64_t vector) const;

private:
  std::vector<coalition_flags> positives_, negatives_;
  std::vector<std::vector<std::size_t>> named_; // per agent: its positives
  std::vector<std::vector<std::size_t>> members_; // per positive: its agents
  std::vector<std::size_t> unconditional_; // positives of the empty coalition
  std::vector<std::uint64_t> moves_;
};

} // namespace vorn::model

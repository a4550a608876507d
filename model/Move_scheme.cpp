#include "model/Move_scheme.hpp"

#include "model/Game_model.hpp"

#include <algorithm>
#include <stdexcept>

namespace vorn::model {
namespace {

using vote_counts = std::vector<std::uint64_t>; // per agent

// The agents outside the coalition.
std::vector<std::size_t> outsiders(const coalition_flags& coalition) {
  std::vector<std::size_t> out;
  for (std::size_t a = 0; a < coalition.size(); ++a)
    if (!coalition[a])
      out.push_back(a);
  return out;
}

// The number of move vectors with these votes, saturated.
std::uint64_t vectors_with(const vote_counts& votes,
                           const std::vector<std::vector<std::size_t>>& named) {
  std::vector<std::uint64_t> moves(votes.size());
  for (std::size_t a = 0; a < votes.size(); ++a)
    moves[a] = std::max<std::uint64_t>(1, named[a].size() + votes[a]);
  return move_vector_count(moves);
}

// Every agent outside some negative coalition gets the same votes, the
// fewest with which the smallest group of outsiders reaches every sum.
vote_counts even_votes(const std::vector<coalition_flags>& negatives,
                       std::size_t agents) {
  vote_counts votes(agents, 0);
  std::size_t fewest = agents;
  for (const coalition_flags& b : negatives)
    fewest = std::min(fewest, outsiders(b).size());
  const std::uint64_t n = negatives.size();
  for (const coalition_flags& b : negatives)
    for (std::size_t a : outsiders(b))
      votes[a] = 1 + (n - 1 + fewest - 1) / fewest;
  return votes;
}

// One vote each, then, for each negative coalition that its outsiders
// cannot yet answer (fewest outsiders first), the missing votes to the
// outsider with the most moves, where they cost the least.
vote_counts gathered_votes(const std::vector<coalition_flags>& negatives,
                           const std::vector<std::vector<std::size_t>>& named) {
  vote_counts votes(named.size(), 0);
  std::vector<std::vector<std::size_t>> groups;
  for (const coalition_flags& b : negatives) {
    groups.push_back(outsiders(b));
    for (std::size_t a : groups.back())
      votes[a] = 1;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& x, const auto& y) {
                     return x.size() < y.size();
                   });
  const std::uint64_t reach = negatives.size() - 1;
  for (const std::vector<std::size_t>& group : groups) {
    std::uint64_t reached = 0;
    for (std::size_t a : group)
      reached += votes[a] - 1;
    if (reached >= reach)
      continue;
    auto moves = [&](std::size_t a) { return named[a].size() + votes[a]; };
    const std::size_t richest = *std::max_element(
        group.begin(), group.end(),
        [&](std::size_t x, std::size_t y) { return moves(x) < moves(y); });
    votes[richest] += reach - reached;
  }
  return votes;
}

// The votes of each agent: of the two ways above, the one with fewer move
// vectors (the even one on a tie).
vote_counts votes_needed(const std::vector<coalition_flags>& negatives,
                         const std::vector<std::vector<std::size_t>>& named) {
  if (negatives.empty())
    return vote_counts(named.size(), 0);
  for (const coalition_flags& b : negatives)
    if (outsiders(b).empty())
      throw std::invalid_argument("a negative next-time formula of every "
                                  "agent has no votes to answer it");
  vote_counts even = even_votes(negatives, named.size());
  vote_counts gathered = gathered_votes(negatives, named);
  return vectors_with(gathered, named) < vectors_with(even, named)
             ? gathered
             : even;
}

} // namespace

move_scheme::move_scheme(std::vector<coalition_flags> positives,
                         std::vector<coalition_flags> negatives,
                         std::size_t agents)
    : positives_(std::move(positives)), negatives_(std::move(negatives)),
      named_(agents), members_(positives_.size()), moves_(agents) {
  for (std::size_t i = 0; i < positives_.size(); ++i) {
    for (std::size_t a = 0; a < agents; ++a)
      if (positives_[i][a]) {
        named_[a].push_back(i);
        members_[i].push_back(a);
      }
    if (members_[i].empty())
      unconditional_.push_back(i);
  }
  const vote_counts votes = votes_needed(negatives_, named_);
  for (std::size_t a = 0; a < agents; ++a)
    moves_[a] = std::max<std::uint64_t>(1, named_[a].size() + votes[a]);
}

std::uint64_t move_scheme::vector_count(std::uint64_t limit) const {
  std::uint64_t count = 1;
  for (std::uint64_t m : moves_) {
    if (count > limit / m)
      return 0;
    count *= m;
  }
  return count;
}

move_scheme::play move_scheme::play_of(std::uint64_t vector) const {
  play p;
  p.named.resize(moves_.size());
  for (std::size_t a = moves_.size(); a-- > 0;) {
    const std::uint64_t move = vector % moves_[a];
    vector /= moves_[a];
    if (move < named_[a].size())
      p.named[a] = named_[a][move];
    else
      p.vote_sum += move - named_[a].size();
  }
  return p;
}

// Only the positives that some agent names (each looked at from its first
// member) and those of the empty coalition can be enforced: a state with
// many positive formulas costs per vector what its agents name, not what
// it holds.
move_scheme::demand move_scheme::demand_of(std::uint64_t vector) const {
  const play p = play_of(vector);
  const std::size_t agents = moves_.size();
  demand d;
  d.positives = unconditional_;
  for (std::size_t a = 0; a < agents; ++a) {
    if (!p.named[a] || members_[*p.named[a]].front() != a)
      continue;
    const std::size_t i = *p.named[a];
    if (std::all_of(members_[i].begin(), members_[i].end(),
                    [&](std::size_t b) { return p.named[b] == i; }))
      d.positives.push_back(i);
  }
  std::sort(d.positives.begin(), d.positives.end());
  if (!negatives_.empty()) {
    const std::size_t chosen = p.vote_sum % negatives_.size();
    bool outside_votes = true;
    for (std::size_t a = 0; a < agents && outside_votes; ++a)
      outside_votes = negatives_[chosen][a] || !p.named[a];
    if (outside_votes)
      d.negative = chosen;
  }
  return d;
}

} // namespace vorn::model

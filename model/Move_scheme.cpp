#include "model/Move_scheme.hpp"

#include <algorithm>
#include <stdexcept>

namespace vorn::model {
namespace {

std::size_t outsiders(const coalition_flags& coalition) {
  return static_cast<std::size_t>(
      std::count(coalition.begin(), coalition.end(), false));
}

// The votes each agent outside some negative coalition needs: the fewest
// with which the smallest group of outsiders reaches every sum modulo N.
std::uint64_t votes_needed(const std::vector<coalition_flags>& negatives) {
  if (negatives.empty())
    return 0;
  std::size_t fewest = outsiders(negatives.front());
  for (const coalition_flags& b : negatives)
    fewest = std::min(fewest, outsiders(b));
  if (fewest == 0)
    throw std::invalid_argument(
        "a negative next-time formula of every agent has no votes to answer "
        "it");
  const std::uint64_t n = negatives.size();
  return 1 + (n - 1 + fewest - 1) / fewest;
}

} // namespace

move_scheme::move_scheme(std::vector<coalition_flags> positives,
                         std::vector<coalition_flags> negatives,
                         std::size_t agents)
    : positives_(std::move(positives)), negatives_(std::move(negatives)),
      named_(agents), moves_(agents) {
  for (std::size_t i = 0; i < positives_.size(); ++i)
    for (std::size_t a = 0; a < agents; ++a)
      if (positives_[i][a])
        named_[a].push_back(i);
  const std::uint64_t votes = votes_needed(negatives_);
  for (std::size_t a = 0; a < agents; ++a) {
    const bool outside_some =
        std::any_of(negatives_.begin(), negatives_.end(),
                    [&](const coalition_flags& b) { return !b[a]; });
    moves_[a] = std::max<std::uint64_t>(
        1, named_[a].size() + (outside_some ? votes : 0));
  }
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

move_scheme::demand move_scheme::demand_of(std::uint64_t vector) const {
  const play p = play_of(vector);
  const std::size_t agents = moves_.size();
  demand d;
  for (std::size_t i = 0; i < positives_.size(); ++i) {
    bool enforced = true;
    for (std::size_t a = 0; a < agents && enforced; ++a)
      enforced = !positives_[i][a] || p.named[a] == i;
    if (enforced)
      d.positives.push_back(i);
  }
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

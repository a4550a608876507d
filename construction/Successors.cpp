#include "construction/Successors.hpp"

#include "formula/Formula_factory.hpp"

#include "tableau/Except.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <bit>
#include <map>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace vorn::construction {

agent_set voting_agents(const move_vector& moves_played,
                        std::int64_t positive_count) {
  agent_set voters;
  for (const auto& [a, mv] : moves_played)
    if (static_cast<std::int64_t>(mv) >= positive_count)
      voters = voters.insert(a);
  return voters;
}

std::int64_t chosen_negative_index(const move_vector& moves_played,
                                   std::int64_t positive_count,
                                   std::int64_t negative_count) {
  std::uint64_t sum = 0;
  for (const auto& [a, mv] : moves_played)
    if (static_cast<std::int64_t>(mv) >= positive_count)
      sum += mv - static_cast<std::uint64_t>(positive_count);
  return static_cast<std::int64_t>(sum %
                                   static_cast<std::uint64_t>(negative_count));
}

namespace {

// A set of next-time entries, one bit per entry of the list.
using entry_bits = std::vector<std::uint64_t>;

// Computes, vector after vector in ascending order, which entries of the list
// a move vector carries into its successor. The bits allowed by each agent's
// move are combined as a running prefix over the agents, so stepping to the
// next vector only recomputes the agents whose move changed.
class outcome_walker {
public:
  // The agents of the run are those of the move vectors' space.
  // Starts at vector 0. One walker serves state after state, keeping its
  // arrays' capacity.
  void reset(const next_time_list& list, const move_vector_space& space,
             std::int64_t positive_count, std::int64_t negative_count) {
    space_ = &space;
    positive_count_ = positive_count;
    negative_count_ = negative_count;
    k_ = space.agents.size();
    words_ = (list.size() + 63) / 64;
    digits_.assign(k_, 0);
    prefix_.assign((k_ + 1) * words_, ~std::uint64_t{0});
    votes_.assign(k_ + 1, 0);
    negatives_.clear();
    build_allowed(list);
    for (std::size_t w = 0; w < words_; ++w)
      prefix_[w] = low_bits(list.size(), w);
    recompute_from(0);
  }

  // The entries carried by the current vector, written into bits.
  void current(entry_bits& bits) const {
    bits.assign(prefix_.begin() + static_cast<std::ptrdiff_t>(k_ * words_),
                prefix_.end());
    // Of the negative entries, only the one the votes choose can be carried.
    if (negative_count_ > 0) {
      std::uint64_t chosen =
          votes_[k_] % static_cast<std::uint64_t>(negative_count_);
      for (const auto& [e, j] : negatives_)
        if (j != chosen)
          bits[e / 64] &= ~(std::uint64_t{1} << (e % 64));
    }
  }

  void advance() {
    std::size_t p = k_;
    while (p > 0) {
      --p;
      if (++digits_[p] < space_->radix) {
        recompute_from(p);
        return;
      }
      digits_[p] = 0;
    }
    recompute_from(0);
  }

private:
  static std::uint64_t low_bits(std::size_t n, std::size_t word) {
    if (n >= (word + 1) * 64)
      return ~std::uint64_t{0};
    std::size_t r = n - word * 64;
    return r == 0 ? 0 : (~std::uint64_t{0} >> (64 - r));
  }

  // allowed_[(p * radix + v) * words_ + w]: entries agent p lets through when
  // its move is v. A positive entry (i, A) needs every agent of A to play i;
  // a negative entry (j, A) needs every agent outside A to vote (move >=
  // positive_count). Most entries let every move of an agent through, so a
  // row is the agent's common entries, its votes' entries from
  // positive_count on, and the positive entries it plays with move v: linear
  // in the entries and the rows, where testing every entry at every move
  // would make a state with many next-time entries quadratic.
  void build_allowed(const next_time_list& list) {
    std::size_t n = static_cast<std::size_t>(space_->radix);
    allowed_.assign(k_ * n * words_, 0);
    for (std::size_t e = 0; e < list.size(); ++e)
      if (!list[e].positive())
        negatives_.emplace_back(
            e, static_cast<std::uint64_t>(list[e].negative_index));
    auto set_bit = [](std::uint64_t* row, std::size_t e) {
      row[e / 64] |= std::uint64_t{1} << (e % 64);
    };
    entry_bits every_move(words_), when_voting(words_);
    for (std::size_t p = 0; p < k_; ++p) {
      std::fill(every_move.begin(), every_move.end(), 0);
      std::fill(when_voting.begin(), when_voting.end(), 0);
      std::uint64_t* rows = &allowed_[p * n * words_];
      for (std::size_t e = 0; e < list.size(); ++e) {
        const next_time_entry& entry = list[e];
        const agent_set& coalition =
            entry.positive() ? entry.f.coalition() : entry.f.sub().coalition();
        bool member = coalition.contains(space_->agents[p]);
        if (entry.positive() != member)
          set_bit(every_move.data(), e);
        else if (!entry.positive())
          set_bit(when_voting.data(), e);
      }
      for (std::size_t v = 0; v < n; ++v) {
        bool votes = static_cast<std::int64_t>(v) >= positive_count_;
        for (std::size_t w = 0; w < words_; ++w)
          rows[v * words_ + w] =
              every_move[w] | (votes ? when_voting[w] : std::uint64_t{0});
      }
      for (std::size_t e = 0; e < list.size(); ++e) {
        const next_time_entry& entry = list[e];
        std::int64_t played = entry.positive_index;
        if (entry.positive() && static_cast<std::size_t>(played) < n &&
            entry.f.coalition().contains(space_->agents[p]))
          set_bit(&rows[static_cast<std::size_t>(played) * words_], e);
      }
    }
  }

  void recompute_from(std::size_t p) {
    std::size_t n = static_cast<std::size_t>(space_->radix);
    for (; p < k_; ++p) {
      const std::uint64_t* a = &allowed_[(p * n + digits_[p]) * words_];
      const std::uint64_t* in = &prefix_[p * words_];
      std::uint64_t* out = &prefix_[(p + 1) * words_];
      for (std::size_t w = 0; w < words_; ++w)
        out[w] = in[w] & a[w];
      std::int64_t d = static_cast<std::int64_t>(digits_[p]);
      votes_[p + 1] =
          votes_[p] + (d >= positive_count_
                           ? static_cast<std::uint64_t>(d - positive_count_)
                           : 0);
    }
  }

  const move_vector_space* space_ = nullptr;
  std::int64_t positive_count_ = 0, negative_count_ = 0;
  std::size_t k_ = 0, words_ = 0;
  std::vector<move> digits_;
  std::vector<std::uint64_t> allowed_;
  std::vector<std::uint64_t> prefix_; // (k + 1) rows of words_
  std::vector<std::uint64_t>
      votes_; // prefix sums of positive_count-relative votes
  // (position in the list, negative index) of every negative entry
  std::vector<std::pair<std::size_t, std::uint64_t>> negatives_;
};

struct entry_bits_hash {
  std::size_t operator()(const entry_bits& b) const {
    // Cut to the width of std::size_t where it is 32 bits (WebAssembly).
    auto h = static_cast<std::size_t>(0x2545f4914f6cdd1dULL);
    for (std::uint64_t w : b)
      h = (h ^ w) * 0x100000001b3ULL + (h >> 29);
    return h;
  }
};

// Visits only the set bits: a state with many entries has many outcomes of
// few entries each.
formula_set carried_formulas(const entry_bits& bits,
                             const next_time_list& list) {
  formula_set carried;
  for (std::size_t w = 0; w < bits.size(); ++w)
    for (std::uint64_t rest = bits[w]; rest != 0; rest &= rest - 1) {
      const next_time_entry& entry =
          list[w * 64 + static_cast<std::size_t>(std::countr_zero(rest))];
      if (entry.positive()) {
        if (!entry.f.is(kind::Next))
          throw except::Impossible_case();
        carried = carried.insert(entry.f.sub());
      } else {
        if (!entry.f.is(kind::Neg) || !entry.f.sub().is(kind::Next))
          throw except::Impossible_case();
        carried = carried.insert(formula::neg(entry.f.sub().sub()));
      }
    }
  return carried.empty()
             ? formula_set::singleton(list.front().f.factory().top())
             : carried;
}

std::vector<std::uint32_t> content_key(const formula_set& set) {
  std::vector<std::uint32_t> ids;
  set.for_each([&](formula f) { ids.push_back(f.id()); });
  return ids;
}

} // namespace

struct successor_scratch::tables {
  std::unordered_map<entry_bits, std::size_t, entry_bits_hash> by_bits;
  std::map<std::vector<std::uint32_t>, std::size_t> by_content;
  outcome_walker walker;
  entry_bits bits;
  // The label of a whole space, one value for every state that shares it.
  label_ptr whole;
  std::uint64_t last_partition = 0;
};

successor_scratch::successor_scratch() : tables_(std::make_unique<tables>()) {}
successor_scratch::successor_scratch(successor_scratch&&) noexcept = default;
successor_scratch::~successor_scratch() = default;

std::vector<successor>
successors_of_state(const next_time_list& list,
                    const std::shared_ptr<const move_vector_space>& space,
                    std::int64_t positive_count, std::int64_t negative_count,
                    const agent_set& run_agents) {
  successor_scratch scratch;
  return successors_of_state(list, space, positive_count, negative_count,
                             run_agents, scratch, stop_check());
}

// Vectors with the same outcome share one pair. Taking the vectors in
// ascending order and moving the pair of each to the front leaves the pairs
// ordered by their greatest (that is, last) vector, greatest first.
std::vector<successor>
successors_of_state(const next_time_list& list,
                    const std::shared_ptr<const move_vector_space>& space,
                    std::int64_t positive_count, std::int64_t negative_count,
                    const agent_set& /*run_agents: the agents of space*/,
                    successor_scratch& scratch, const stop_check& stop) {
  // The labels hold every vector once: a state whose vectors alone exceed the
  // machine's memory cannot be built, and is refused before the system's
  // out-of-memory killer would end the process by a signal.
  static const move_vector_code memory_vectors =
      static_cast<move_vector_code>(sysconf(_SC_PHYS_PAGES)) *
      static_cast<move_vector_code>(sysconf(_SC_PAGESIZE)) /
      sizeof(move_vector_code);
  if (space->count > memory_vectors)
    throw std::length_error("more move vectors than memory");
  // Every entry is read for every vector, so a malformed one is always met.
  for (const next_time_entry& e : list) {
    bool well_formed = e.positive() ? e.f.is(kind::Next)
                                    : e.f.is(kind::Neg) && e.f.sub().is(kind::Next);
    if (!well_formed)
      throw except::Impossible_case();
  }
  struct group {
    formula_set formulae;
    std::vector<move_vector_code> vectors;
  };
  std::vector<group> groups;
  // Called once per state: the tables keep their capacity between calls.
  auto& [by_bits, by_content, walker, bits, whole, last_partition] =
      scratch.get();
  by_bits.clear();
  by_content.clear();
  walker.reset(list, *space, positive_count, negative_count);
  for (move_vector_code v = 0; v < space->count; ++v, walker.advance()) {
    // A vector costs little: polling each 64th keeps a stop request as
    // prompt and the loop free of the poll's own cost.
    if (v % 64 == 0)
      stop.poll();
    walker.current(bits);
    auto found = by_bits.find(bits);
    std::size_t g;
    if (found != by_bits.end()) {
      g = found->second;
    } else {
      formula_set carried = carried_formulas(bits, list);
      auto [it, fresh] =
          by_content.try_emplace(content_key(carried), groups.size());
      if (fresh)
        groups.push_back({carried, {}});
      g = it->second;
      by_bits.emplace(bits, g);
    }
    groups[g].vectors.push_back(v);
  }

  std::sort(groups.begin(), groups.end(), [](const group& a, const group& b) {
    return a.vectors.back() > b.vectors.back();
  });
  std::vector<successor> out;
  if (groups.size() == 1) {
    // Every vector has the same outcome: the label is the whole space, one
    // value for every state that shares the space.
    if (!whole || whole->space != space)
      whole = std::make_shared<const label>(
          label{space, std::move(groups[0].vectors), ++last_partition});
    out.push_back({std::move(groups[0].formulae), whole});
    return out;
  }
  out.reserve(groups.size());
  std::uint64_t partition = ++last_partition;
  for (group& g : groups)
    out.push_back({std::move(g.formulae),
                   std::make_shared<const label>(
                       label{space, std::move(g.vectors), partition})});
  return out;
}

} // namespace vorn::construction

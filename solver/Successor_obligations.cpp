#include "solver/Successor_obligations.hpp"

#include <algorithm>
#include <compare>
#include <cstddef>
#include <iterator>
#include <span>

namespace vorn::solver {
namespace {

using index_list = std::vector<std::size_t>;

// Maximal sets of pairwise compatible candidates (Bron-Kerbosch with a
// pivot): `compatible[i][j]` for candidate positions i, j.
class maximal_families {
public:
  explicit maximal_families(const std::vector<std::vector<char>>& compatible)
      : compatible_(compatible) {}

  std::vector<index_list> of(const index_list& candidates) {
    found_.clear();
    index_list chosen;
    extend(chosen, candidates, {});
    return found_;
  }

private:
  void extend(index_list& chosen, index_list open, index_list closed) {
    if (open.empty()) {
      if (closed.empty())
        found_.push_back(chosen);
      return;
    }
    // The pivot with the most compatible open candidates: only the others
    // need a branch of their own.
    std::size_t pivot = open.front();
    std::size_t best = 0;
    for (std::size_t u : open) {
      std::size_t n = 0;
      for (std::size_t v : open)
        n += compatible_[u][v] ? 1 : 0;
      if (n >= best) {
        best = n;
        pivot = u;
      }
    }
    index_list branches;
    for (std::size_t v : open)
      if (!compatible_[pivot][v])
        branches.push_back(v);
    for (std::size_t v : branches) {
      index_list next_open, next_closed;
      for (std::size_t u : open)
        if (compatible_[v][u])
          next_open.push_back(u);
      for (std::size_t u : closed)
        if (compatible_[v][u])
          next_closed.push_back(u);
      chosen.push_back(v);
      extend(chosen, std::move(next_open), std::move(next_closed));
      chosen.pop_back();
      open.erase(std::find(open.begin(), open.end(), v));
      closed.push_back(v);
    }
  }

  const std::vector<std::vector<char>>& compatible_;
  std::vector<index_list> found_;
};

using demand_entry = std::pair<std::int32_t, std::int32_t>; // body, next

// asks_all_of, for obligations and for obligations read in place.
template <class Obligation>
bool asks_all(const Obligation& outer, const Obligation& inner) {
  std::size_t j = 0;
  for (std::size_t i = 0; i < inner.formulas.size(); ++i) {
    while (j < outer.formulas.size() && outer.formulas[j] < inner.formulas[i])
      ++j;
    if (j == outer.formulas.size() || outer.formulas[j] != inner.formulas[i] ||
        outer.demanded_by[j] != inner.demanded_by[i])
      return false;
  }
  return true;
}

// Closes an obligation from demands sorted by body, then next: each body
// once, demanded by its own unfolding when that is among its demanders.
void append_distinct(const closure& c, const std::vector<demand_entry>& sorted,
                     obligation_list& out) {
  for (const auto& [body, next] : sorted) {
    const auto formulas = out.open_formulas();
    if (!formulas.empty() && formulas.back() == body) {
      if (c.nodes[body].unfolding == next)
        out.open_demanders().back() = next;
      continue;
    }
    out.push(body, next);
  }
  out.close();
}

// The obligations of one state share their unconditional demands (of the
// empty coalition): those are sorted once, and each obligation merges its
// few others into them, instead of sorting all its demands again.
class obligation_builder {
public:
  obligation_builder(const closure& c,
                     const std::vector<std::int32_t>& unconditional)
      : c_(c) {
    shared_.reserve(unconditional.size());
    for (std::int32_t next : unconditional)
      shared_.emplace_back(c.nodes[next].first, next);
    std::sort(shared_.begin(), shared_.end());
  }

  void add(const std::vector<std::int32_t>& nexts, obligation_list& out) {
    own_.clear();
    for (std::int32_t next : nexts)
      own_.emplace_back(c_.nodes[next].first, next);
    std::sort(own_.begin(), own_.end());
    if (shared_.empty()) {
      append_distinct(c_, own_, out);
      return;
    }
    merged_.clear();
    std::merge(shared_.begin(), shared_.end(), own_.begin(), own_.end(),
               std::back_inserter(merged_));
    append_distinct(c_, merged_, out);
  }

  // Room for an obligation of this many demands, made once: add is called
  // once per obligation, and a state deep in a nesting has thousands.
  void reserve(std::size_t demands) { own_.reserve(demands); }

private:
  const closure& c_;
  std::vector<demand_entry> shared_, own_, merged_;
};

// The order of the kept obligations: larger first, then by formulas, then
// by demanders.
bool comes_before(obligation_ref a, obligation_ref b) {
  if (a.formulas.size() != b.formulas.size())
    return a.formulas.size() > b.formulas.size();
  // Of equal sizes: the first formula that differs decides.
  const auto [x, y] = std::mismatch(a.formulas.begin(), a.formulas.end(),
                                    b.formulas.begin());
  if (x != a.formulas.end())
    return *x < *y;
  return std::lexicographical_compare(a.demanded_by.begin(),
                                      a.demanded_by.end(),
                                      b.demanded_by.begin(),
                                      b.demanded_by.end());
}

bool same(obligation_ref a, obligation_ref b) {
  return std::equal(a.formulas.begin(), a.formulas.end(), b.formulas.begin(),
                    b.formulas.end()) &&
         std::equal(a.demanded_by.begin(), a.demanded_by.end(),
                    b.demanded_by.begin(), b.demanded_by.end());
}

// Equal obligations are one. One inside another needs no check of its own
// either; looking for those costs a comparison per pair, which only small
// lists are worth. A long list in order without repeats is kept as it is
// (on a deep nesting of one coalition's operators it comes so); else the
// obligations are sorted by their positions and copied once, in order.
obligation_list without_subsumed(obligation_list obligations) {
  if (obligations.size() <= 1)
    return obligations; // nothing to repeat or to hold it
  constexpr std::size_t compared_up_to = 64;
  bool in_order = true, repeats = false;
  for (std::size_t i = 1; i < obligations.size() && in_order; ++i) {
    if (comes_before(obligations[i], obligations[i - 1]))
      in_order = false;
    else if (same(obligations[i - 1], obligations[i]))
      repeats = true;
  }
  if (in_order && !repeats && obligations.size() > compared_up_to)
    return obligations;
  std::vector<std::uint32_t> order(obligations.size());
  for (std::size_t i = 0; i < order.size(); ++i)
    order[i] = static_cast<std::uint32_t>(i);
  if (!in_order)
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t i, std::uint32_t j) {
                return comes_before(obligations[i], obligations[j]);
              });
  obligation_list kept;
  kept.reserve(obligations.size(), obligations.formula_count());
  for (std::size_t k = 0; k < order.size(); ++k) {
    const obligation_ref o = obligations[order[k]];
    if (k > 0 && same(obligations[order[k - 1]], o))
      continue;
    const bool subsumed =
        obligations.size() <= compared_up_to &&
        std::any_of(kept.begin(), kept.end(),
                    [&](obligation_ref other) { return asks_all(other, o); });
    if (!subsumed)
      kept.append(o);
  }
  return kept;
}

} // namespace

obligation obligation_of(const closure& c,
                         const std::vector<std::int32_t>& nexts) {
  const std::vector<std::int32_t> none_shared;
  obligation_builder builder(c, none_shared);
  builder.reserve(nexts.size());
  obligation_list one;
  one.reserve(1, nexts.size());
  builder.add(nexts, one);
  return std::move(one).take_only();
}

bool asks_all_of(const obligation& outer, const obligation& inner) {
  return asks_all(outer, inner);
}

bool asks_all_of(obligation_ref outer, obligation_ref inner) {
  return asks_all(outer, inner);
}

namespace {

// A state's next-time nodes as the one-step rule takes them.
struct grouped_nexts {
  std::vector<std::int32_t> unconditional; // of the empty coalition
  std::vector<std::int32_t> negatives;
  std::vector<std::uint32_t> coalitions;   // distinct, of the positive ones
  std::vector<std::vector<std::int32_t>> by_coalition; // their formulas
};

grouped_nexts group(const closure& c, const std::vector<std::int32_t>& nexts) {
  grouped_nexts g;
  g.unconditional.reserve(nexts.size());
  for (std::int32_t n : nexts) {
    const node& x = c.nodes[n];
    if (x.kind == node_kind::next_dual) {
      g.negatives.push_back(n);
    } else if (c.coalitions[x.coalition].empty()) {
      g.unconditional.push_back(n);
    } else {
      auto at = std::find(g.coalitions.begin(), g.coalitions.end(),
                          x.coalition);
      if (at == g.coalitions.end()) {
        g.coalitions.push_back(x.coalition);
        g.by_coalition.emplace_back();
        at = g.coalitions.end() - 1;
      }
      g.by_coalition[static_cast<std::size_t>(at - g.coalitions.begin())]
          .push_back(n);
    }
  }
  return g;
}

// A family of coalitions (positions in grouped_nexts::coalitions), with the
// negative formula that joins it or -1.
struct family_choice {
  index_list family;
  std::int32_t negative = -1;
};

// The families whose choices make the obligations: the maximal ones that
// no negative formula can join, then per negative formula the maximal ones
// inside its coalition.
std::vector<family_choice> families_of(const closure& c,
                                       const grouped_nexts& g) {
  auto members = [&](std::uint32_t coalition) -> const coalition_bits& {
    return c.coalitions[coalition];
  };
  const std::size_t count = g.coalitions.size();
  std::vector<std::vector<char>> compatible(count,
                                            std::vector<char>(count, 0));
  for (std::size_t i = 0; i < count; ++i)
    for (std::size_t j = 0; j < count; ++j)
      compatible[i][j] = i != j && members(g.coalitions[i])
                                       .disjoint_from(members(g.coalitions[j]));
  maximal_families families(compatible);

  std::vector<family_choice> out;
  index_list all(count);
  for (std::size_t i = 0; i < count; ++i)
    all[i] = i;
  for (index_list& family : families.of(all)) {
    coalition_bits joint(c.agents);
    for (std::size_t i : family)
      joint.unite(members(g.coalitions[i]));
    const bool joinable =
        std::any_of(g.negatives.begin(), g.negatives.end(),
                    [&](std::int32_t n) {
                      return joint.subset_of(members(c.nodes[n].coalition));
                    });
    if (!joinable)
      out.push_back({std::move(family), -1});
  }
  for (std::int32_t negative : g.negatives) {
    index_list inside;
    for (std::size_t i = 0; i < count; ++i)
      if (members(g.coalitions[i])
              .subset_of(members(c.nodes[negative].coalition)))
        inside.push_back(i);
    for (index_list& family : families.of(inside))
      out.push_back({std::move(family), negative});
  }
  return out;
}

} // namespace

obligation_list successor_obligations(const closure& c,
                                      const std::vector<std::int32_t>& nexts) {
  // Positive formulas of one coalition never join one family, and whether
  // two join depends on their coalitions only: the families are found over
  // the distinct coalitions, then one formula is picked per coalition (a
  // comparison per pair of formulas costs the square of the formulas in
  // every state, on a deep nesting of one coalition's operators too).
  const grouped_nexts g = group(c, nexts);
  const std::vector<family_choice> choices = families_of(c, g);
  obligation_list result;
  // Room for the first obligation at least, which often is the only one.
  result.reserve(choices.size(), nexts.size());
  obligation_builder builder(c, g.unconditional);
  std::vector<std::int32_t> demands;
  // Every choice of one formula per coalition of the family.
  for (const auto& [family, negative] : choices) {
    std::vector<std::size_t> pick(family.size(), 0);
    for (;;) {
      demands.clear();
      for (std::size_t k = 0; k < family.size(); ++k)
        demands.push_back(g.by_coalition[family[k]][pick[k]]);
      if (negative >= 0)
        demands.push_back(negative);
      builder.add(demands, result);
      std::size_t k = 0;
      while (k < family.size() &&
             ++pick[k] == g.by_coalition[family[k]].size())
        pick[k++] = 0;
      if (k == family.size())
        break;
    }
  }
  return without_subsumed(std::move(result));
}

} // namespace vorn::solver

#include "construction/Construction.hpp"

#include "tableau/Except.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <unistd.h>
#include <unordered_map>

namespace vorn::Construction {

// ---------------------------------------------------------------------------
// Decomposition into fully expanded sets.

std::pair<formula_set, formula_set> add_do_todo1(formula f, formula_set done,
                                                 formula_set todo,
                                                 const agent_set& sigma) {
  if (Global::is_primitive(sigma, f))
    return {done.insert(f), std::move(todo)};
  return {std::move(done), todo.insert(f)};
}

std::pair<formula_set, formula_set> add_do_todo2(formula f1, formula f2,
                                                 formula_set done,
                                                 formula_set todo,
                                                 const agent_set& sigma) {
  auto [d, t] = add_do_todo1(f1, std::move(done), std::move(todo), sigma);
  return add_do_todo1(f2, std::move(d), std::move(t), sigma);
}

namespace {

struct decomposition_node {
  formula_set done;
  formula_set todo;
};

// One formula of an alternative; to_todo forces the to-do set.
struct placed {
  formula f;
  bool to_todo = false;
};
// A rule has at most two alternatives of at most two formulas each.
struct alternative {
  std::array<placed, 2> items{};
  int size = 0;
  alternative() = default;
  alternative(std::initializer_list<placed> l) {
    for (const placed& p : l)
      items[static_cast<std::size_t>(size++)] = p;
  }
  const placed* begin() const { return items.data(); }
  const placed* end() const { return items.data() + size; }
};
struct rule {
  std::array<alternative, 2> alts{};
  int size = 0;
  rule() = default;
  rule(std::initializer_list<alternative> l) {
    for (const alternative& a : l)
      alts[static_cast<std::size_t>(size++)] = a;
  }
  bool empty() const { return size == 0; }
};

// The alternatives of the rule for f, each a list of formulas in insertion
// order; no alternative at all when f has no rule.
rule rule_for(formula f, const agent_set& sigma) {
  const agent_set empty;
  switch (f.get_kind()) {
  case kind::Et:
    return {{{f.left()}, {f.right()}}};
  case kind::Ou:
    return {{{f.left()}}, {{f.right()}}};
  case kind::Always: {
    const agent_set& a = f.coalition();
    return {{{f.sub()}, {formula::next(a, f)}}};
  }
  case kind::Until: {
    const agent_set& a = f.coalition();
    if (f.left().is(kind::Top))
      return {{{f.right()}}, {{formula::next(a, f)}}};
    return {{{f.left()}, {formula::next(a, f), true}}, {{f.right()}}};
  }
  case kind::Neg:
    break;
  default:
    return {};
  }
  formula g = f.sub();
  switch (g.get_kind()) {
  case kind::Neg:
    return {{{g.sub()}}};
  case kind::Ou:
    return {{{formula::neg(g.left())}, {formula::neg(g.right())}}};
  case kind::Et:
    return {{{formula::neg(g.left())}}, {{formula::neg(g.right())}}};
  case kind::Always: {
    formula nx = formula::neg(formula::next(g.coalition(), g));
    return {{{nx}}, {{formula::neg(g.sub())}}};
  }
  case kind::Until: {
    formula nx = formula::neg(formula::next(g.coalition(), g));
    formula not_h2 = formula::neg(g.right());
    if (g.left().is(kind::Top))
      return {{{not_h2}, {nx}}};
    return {{{not_h2}, {nx}}, {{formula::neg(g.left())}, {not_h2}}};
  }
  case kind::Next:
    if (agent_set::content_equal(g.coalition(), sigma))
      return {{{formula::next(empty, formula::neg(g.sub()))}}};
    return {};
  default:
    return {};
  }
}

decomposition_node child_of(const decomposition_node& parent,
                            const alternative& alt, const agent_set& sigma) {
  decomposition_node child = parent;
  for (const placed& p : alt) {
    if (p.to_todo)
      child.todo = child.todo.insert(p.f);
    else
      std::tie(child.done, child.todo) =
          add_do_todo1(p.f, std::move(child.done), std::move(child.todo),
                       sigma);
  }
  return child;
}

// Sorts token sequences lexicographically, eight tokens at a time: entries
// are ordered by the key of their next eight tokens, and each run of equal
// keys is ordered by the following eight, and so on. Two sequences that agree
// up to where one ends are the same tree (where one tree is complete, so is
// any tree with the same tokens so far), so a run that reaches the end is a
// run of repeats.
template <class Entry>
void sort_by_keys(std::vector<Entry>& entries,
                  const std::vector<std::uint16_t>& tokens) {
  struct run {
    std::size_t first, last, depth;
  };
  std::vector<run> todo{{0, entries.size(), 0}};
  while (!todo.empty()) {
    run r = todo.back();
    todo.pop_back();
    for (std::size_t i = r.first; i < r.last; ++i) {
      Entry& e = entries[i];
      e.key[0] = e.key[1] = 0;
      for (std::size_t t = 0; t < 8 && e.begin + r.depth + t < e.end; ++t)
        e.key[t / 4] |= std::uint64_t{tokens[e.begin + r.depth + t]}
                        << (48 - 16 * (t % 4));
    }
    auto less = [](const Entry& a, const Entry& b) {
      return a.key[0] != b.key[0] ? a.key[0] < b.key[0] : a.key[1] < b.key[1];
    };
    std::sort(entries.begin() + static_cast<std::ptrdiff_t>(r.first),
              entries.begin() + static_cast<std::ptrdiff_t>(r.last), less);
    for (std::size_t i = r.first; i < r.last;) {
      std::size_t j = i + 1;
      while (j < r.last && !less(entries[i], entries[j]))
        ++j;
      if (j - i > 1) {
        if (entries[i].begin + r.depth + 8 < entries[i].end)
          todo.push_back({i, j, r.depth + 8});
        else
          for (std::size_t k = i + 1; k < j; ++k)
            entries[k].repeat = true;
      }
      i = j;
    }
  }
}

// Puts the sets in the tree order and drops repeats, through each set's
// order tokens (see write_order_tokens): one walk over each set, which also
// shows the set's members to visit, then comparisons of short number arrays
// instead of walks over two trees. possible must hold every formula the sets
// may contain; false when one is missing or there are too many of them for
// 16-bit tokens.
bool sort_by_order_tokens(std::vector<formula_set>& sets,
                          std::vector<formula> possible,
                          const set_visitor& visit, ordered_expansion& out) {
  std::sort(possible.begin(), possible.end(),
            [](formula a, formula b) { return compare(a, b) < 0; });
  possible.erase(std::unique(possible.begin(), possible.end()),
                 possible.end());
  if (possible.size() >= (1u << 15))
    return false;
  constexpr std::uint32_t unranked = ~std::uint32_t{0};
  // Ranks by formula number, kept from call to call (numbers grow with the
  // formula pool); an entry counts only when this call wrote it.
  static std::vector<std::uint32_t> rank_of_id, call_of_id;
  static std::uint32_t call = 0;
  if (++call == 0) {
    std::fill(call_of_id.begin(), call_of_id.end(), 0);
    call = 1;
  }
  for (std::uint32_t r = 0; r < possible.size(); ++r) {
    std::uint32_t id = possible[r].id();
    if (id >= rank_of_id.size()) {
      rank_of_id.resize(id + 1);
      call_of_id.resize(id + 1, 0);
    }
    rank_of_id[id] = r;
    call_of_id[id] = call;
  }

  std::vector<std::uint16_t> tokens;
  struct entry {
    std::uint64_t key[2]; // eight tokens from the depth being sorted on
    std::size_t begin, end;
    std::uint32_t index;
    bool repeat; // the same tree as the entry before it
  };
  std::vector<entry> entries;
  entries.reserve(sets.size());
  bool ranked = true;
  std::vector<formula> members; // of the set being walked, ascending
  auto rank = [&](formula f) {
    members.push_back(f);
    std::uint32_t id = f.id();
    std::uint32_t r = id < rank_of_id.size() && call_of_id[id] == call
                          ? rank_of_id[id]
                          : unranked;
    if (r == unranked) {
      ranked = false;
      return std::uint32_t{0};
    }
    return r;
  };
  for (std::uint32_t i = 0; i < sets.size(); ++i) {
    entry e{{0, 0}, tokens.size(), 0, i, false};
    members.clear();
    sets[i].write_order_tokens(rank, [&](std::uint32_t token) {
      tokens.push_back(static_cast<std::uint16_t>(token));
    });
    if (!ranked)
      return false;
    visit(i, sets[i], members);
    e.end = tokens.size();
    entries.push_back(e);
    if (i == 0) // the sets of one decomposition are of similar sizes
      tokens.reserve(sets.size() * (e.end + 8));
  }
  // Tokens that every set has alike decide nothing: sorting starts after
  // them.
  std::size_t shared = entries.empty() ? 0 : entries[0].end - entries[0].begin;
  for (const entry& e : entries) {
    auto a = tokens.begin() + static_cast<std::ptrdiff_t>(entries[0].begin);
    auto b = tokens.begin() + static_cast<std::ptrdiff_t>(e.begin);
    std::size_t n = std::min(shared, e.end - e.begin);
    shared = static_cast<std::size_t>(std::mismatch(a, a + n, b).first - a);
  }
  for (entry& e : entries)
    e.begin += shared;
  sort_by_keys(entries, tokens);
  out.sets.reserve(entries.size());
  out.made.reserve(entries.size());
  for (const entry& e : entries) {
    if (e.repeat)
      continue;
    out.sets.push_back(std::move(sets[e.index]));
    out.made.push_back(e.index);
  }
  return true;
}

// The plain way, for decompositions too large for order tokens.
void sort_by_tree_compare(std::vector<formula_set>& sets,
                          const set_visitor& visit, ordered_expansion& out) {
  std::vector<std::size_t> order(sets.size());
  for (std::size_t k = 0; k < sets.size(); ++k)
    order[k] = k;
  auto compare_made = [&](std::size_t a, std::size_t b) {
    return formula_set::tree_compare(sets[a], sets[b]);
  };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return compare_made(a, b) < 0;
  });
  std::vector<formula> members;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i > 0 && compare_made(order[i], order[i - 1]) == 0)
      continue;
    members.clear();
    sets[order[i]].for_each([&](formula f) { members.push_back(f); });
    visit(order[i], sets[order[i]], members);
    out.sets.push_back(sets[order[i]]);
    out.made.push_back(order[i]);
  }
}

// Every formula a complete set can hold: those of the start set and those
// the rules met put in.
std::vector<formula> possible_members(
    const formula_set& F,
    const std::unordered_map<const formula_node*, rule>& rules) {
  std::vector<formula> members = F.elements();
  for (const auto& [node, r] : rules)
    for (int a = 0; a < r.size; ++a)
      for (const placed& p : r.alts[static_cast<std::size_t>(a)])
        members.push_back(p.f);
  return members;
}

} // namespace

// Depth first over the decomposition, with an explicit stack so that long
// branches cannot exhaust the call stack. Expanding a node the same way twice
// yields the same complete nodes, so the result does not depend on which
// order the alternatives are explored in.
std::vector<formula_set> get_formulae_state(const formula_set& F,
                                            const agent_set& sigma) {
  return expand(F, sigma, [](std::size_t, const formula_set&,
                             std::span<const formula>) {}).sets;
}

ordered_expansion expand(const formula_set& F, const agent_set& sigma,
                         const set_visitor& visit) {
  ordered_expansion out;
  std::vector<formula_set> complete;
  if (F.empty())
    return out; // no step is taken, so no node is complete
  std::vector<decomposition_node> stack{{formula_set(), F}};
  std::unordered_map<const formula_node*, rule> rules;
  while (!stack.empty()) {
    decomposition_node n = std::move(stack.back());
    stack.pop_back();
    if (n.todo.empty()) {
      complete.push_back(std::move(n.done));
      continue;
    }
    formula f = n.todo.min_elt();
    formula_set rest = n.todo.remove_min();
    if (n.done.contains(f)) {
      stack.push_back({std::move(n.done), std::move(rest)});
      continue;
    }
    decomposition_node next{n.done.insert(f), std::move(rest)};
    // The same formulas are met on many branches: their rules, which make
    // new formulas, are worked out once per call.
    auto [cached, fresh] = rules.try_emplace(f.node());
    if (fresh)
      cached->second = rule_for(f, sigma);
    const rule& r = cached->second;
    if (r.empty()) {
      stack.push_back(std::move(next));
      continue;
    }
    for (int i = r.size; i-- > 0;)
      stack.push_back(child_of(next, r.alts[static_cast<std::size_t>(i)], sigma));
  }
  if (!sort_by_order_tokens(complete, possible_members(F, rules), visit, out))
    sort_by_tree_compare(complete, visit, out);
  return out;
}

// ---------------------------------------------------------------------------
// Next-time formulas and move vectors.

nexttime_list insert_nexttime(const nexttime_entry& e, nexttime_list list) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) {
    return d.pos > e.pos;
  });
  list.insert(it, e);
  return list;
}

nexttime_list create_lst_nexttime(const formula_set& F,
                                  const agent_set& sigma) {
  return create_lst_nexttime(F.elements(), sigma);
}

nexttime_list create_lst_nexttime(std::span<const formula> members,
                                  const agent_set& sigma) {
  // Greatest formula first; within each kind, numbers ascend, so negative
  // entries (positive index -1) come first, each kind in number order.
  nexttime_list list;
  std::int64_t next_neg = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    formula f = *it;
    if (f.is(kind::Neg) && f.sub().is(kind::Next) &&
        !agent_set::content_equal(f.sub().coalition(), sigma))
      list.push_back({-1, next_neg++, f});
  }
  std::int64_t next_pos = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->is(kind::Next))
      list.push_back({next_pos++, -1, *it});
  return list;
}

nexttime_counts get_nb_nextime(const nexttime_list& list) {
  std::int64_t m = std::count_if(list.begin(), list.end(),
                                 [](const auto& e) { return e.positive(); });
  std::int64_t total = static_cast<std::int64_t>(list.size());
  return {total, m, total - m};
}

movec_space create_ens_movec(const agent_set& sigma, move n) {
  return movec_space::make(sigma.elements(), n);
}

agent_set function_n_sigma(const move_vector& sigma_vec, std::int64_t m) {
  agent_set voters;
  for (const auto& [a, mv] : sigma_vec)
    if (static_cast<std::int64_t>(mv) >= m)
      voters = voters.insert(a);
  return voters;
}

std::int64_t function_neg_sigma(const move_vector& sigma_vec, std::int64_t m,
                                std::int64_t l) {
  std::uint64_t sum = 0;
  for (const auto& [a, mv] : sigma_vec)
    if (static_cast<std::int64_t>(mv) >= m)
      sum += mv - static_cast<std::uint64_t>(m);
  return static_cast<std::int64_t>(sum % static_cast<std::uint64_t>(l));
}

formula_set function_gamma_sigma(const move_vector& sigma_vec,
                                 const nexttime_list& list,
                                 const agent_set& sigma, std::int64_t m,
                                 std::int64_t l) {
  formula_set gamma;
  for (const nexttime_entry& e : list) {
    if (e.positive()) {
      if (!e.f.is(kind::Next))
        throw Except::Impossible_case();
      bool all = !e.f.coalition().exists([&](agent a) {
        return static_cast<std::int64_t>(Global::move_of_agent(a, sigma_vec)) !=
               e.pos;
      });
      if (all)
        gamma = gamma.insert(e.f.sub());
    } else {
      if (!e.f.is(kind::Neg) || !e.f.sub().is(kind::Next))
        throw Except::Impossible_case();
      formula nx = e.f.sub();
      if (function_neg_sigma(sigma_vec, m, l) != e.neg)
        continue;
      agent_set voters = function_n_sigma(sigma_vec, m);
      bool outside_vote = !sigma.exists([&](agent a) {
        return !nx.coalition().contains(a) && !voters.contains(a);
      });
      if (outside_vote)
        gamma = gamma.insert(formula::neg(nx.sub()));
    }
  }
  return gamma.empty() ? formula_set::singleton(formula::top()) : gamma;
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
  void reset(const nexttime_list& list, const movec_space& space,
             std::int64_t m, std::int64_t l) {
    space_ = &space;
    m_ = m;
    l_ = l;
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
    if (l_ > 0) {
      std::uint64_t chosen = votes_[k_] % static_cast<std::uint64_t>(l_);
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
  // a negative entry (j, A) needs every agent outside A to vote (move >= m).
  void build_allowed(const nexttime_list& list) {
    std::size_t n = static_cast<std::size_t>(space_->radix);
    allowed_.assign(k_ * n * words_, 0);
    for (std::size_t e = 0; e < list.size(); ++e) {
      const nexttime_entry& entry = list[e];
      if (!entry.positive())
        negatives_.emplace_back(e, static_cast<std::uint64_t>(entry.neg));
      const agent_set& coalition =
          entry.positive() ? entry.f.coalition() : entry.f.sub().coalition();
      for (std::size_t p = 0; p < k_; ++p) {
        bool member = coalition.contains(space_->agents[p]);
        for (std::size_t v = 0; v < n; ++v) {
          bool ok = entry.positive()
                        ? (!member || static_cast<std::int64_t>(v) == entry.pos)
                        : (member || static_cast<std::int64_t>(v) >= m_);
          if (ok)
            allowed_[(p * n + v) * words_ + e / 64] |= std::uint64_t{1}
                                                       << (e % 64);
        }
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
      votes_[p + 1] = votes_[p] + (d >= m_ ? static_cast<std::uint64_t>(d - m_)
                                           : 0);
    }
  }

  const movec_space* space_ = nullptr;
  std::int64_t m_ = 0, l_ = 0;
  std::size_t k_ = 0, words_ = 0;
  std::vector<move> digits_;
  std::vector<std::uint64_t> allowed_;
  std::vector<std::uint64_t> prefix_; // (k + 1) rows of words_
  std::vector<std::uint64_t> votes_;  // prefix sums of m-relative votes
  // (position in the list, negative index) of every negative entry
  std::vector<std::pair<std::size_t, std::uint64_t>> negatives_;
};

struct entry_bits_hash {
  std::size_t operator()(const entry_bits& b) const {
    std::size_t h = 0x2545f4914f6cdd1dULL;
    for (std::uint64_t w : b)
      h = (h ^ w) * 0x100000001b3ULL + (h >> 29);
    return h;
  }
};

formula_set gamma_of(const entry_bits& bits, const nexttime_list& list) {
  formula_set gamma;
  for (std::size_t e = 0; e < list.size(); ++e) {
    if (!(bits[e / 64] >> (e % 64) & 1))
      continue;
    const nexttime_entry& entry = list[e];
    if (entry.positive()) {
      if (!entry.f.is(kind::Next))
        throw Except::Impossible_case();
      gamma = gamma.insert(entry.f.sub());
    } else {
      if (!entry.f.is(kind::Neg) || !entry.f.sub().is(kind::Next))
        throw Except::Impossible_case();
      gamma = gamma.insert(formula::neg(entry.f.sub().sub()));
    }
  }
  return gamma.empty() ? formula_set::singleton(formula::top()) : gamma;
}

std::vector<std::uint32_t> content_key(const formula_set& set) {
  std::vector<std::uint32_t> ids;
  set.for_each([&](formula f) { ids.push_back(f.id()); });
  return ids;
}

} // namespace

// Vectors with the same outcome share one pair. Taking the vectors in
// ascending order and moving the pair of each to the front leaves the pairs
// ordered by their greatest (that is, last) vector, greatest first.
std::vector<successor>
get_formulae_pre_state(const nexttime_list& list,
                       const std::shared_ptr<const movec_space>& space,
                       std::int64_t m, std::int64_t l,
                       const agent_set& /*sigma: the agents of space*/) {
  // The labels hold every vector once: a state whose vectors alone exceed the
  // machine's memory cannot be built, and is refused before the system's
  // out-of-memory killer would end the process by a signal.
  static const movec_code memory_vectors =
      static_cast<movec_code>(sysconf(_SC_PHYS_PAGES)) *
      static_cast<movec_code>(sysconf(_SC_PAGESIZE)) / sizeof(movec_code);
  if (space->count > memory_vectors)
    throw std::length_error("more move vectors than memory");
  // Every entry is read for every vector, so a malformed one is always met.
  for (const nexttime_entry& e : list) {
    bool well_formed = e.positive() ? e.f.is(kind::Next)
                                    : e.f.is(kind::Neg) && e.f.sub().is(kind::Next);
    if (!well_formed)
      throw Except::Impossible_case();
  }
  struct group {
    formula_set formulae;
    std::vector<movec_code> vectors;
  };
  std::vector<group> groups;
  // Called once per state: the tables keep their capacity between calls.
  static std::unordered_map<entry_bits, std::size_t, entry_bits_hash> by_bits;
  static std::map<std::vector<std::uint32_t>, std::size_t> by_content;
  static outcome_walker walker;
  static entry_bits bits;
  by_bits.clear();
  by_content.clear();
  walker.reset(list, *space, m, l);
  for (movec_code v = 0; v < space->count; ++v, walker.advance()) {
    walker.current(bits);
    auto found = by_bits.find(bits);
    std::size_t g;
    if (found != by_bits.end()) {
      g = found->second;
    } else {
      formula_set gamma = gamma_of(bits, list);
      auto [it, fresh] = by_content.try_emplace(content_key(gamma),
                                                groups.size());
      if (fresh)
        groups.push_back({gamma, {}});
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
    static label_ptr whole;
    if (!whole || whole->space != space)
      whole = std::make_shared<const label>(
          label{space, std::move(groups[0].vectors), new_label_partition()});
    out.push_back({std::move(groups[0].formulae), whole});
    return out;
  }
  out.reserve(groups.size());
  std::uint64_t partition = new_label_partition();
  for (group& g : groups)
    out.push_back({std::move(g.formulae),
                   std::make_shared<const label>(
                       label{space, std::move(g.vectors), partition})});
  return out;
}

} // namespace vorn::Construction

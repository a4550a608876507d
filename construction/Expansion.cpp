#include "construction/Expansion.hpp"

#include "construction/Shared_trees.hpp"
#include "formula/Pretty_printer.hpp"
#include "tableau/Predicates.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <unordered_map>

namespace vorn::construction {

std::pair<formula_set, formula_set> place_formula(formula f, formula_set done,
                                                  formula_set todo,
                                                  const agent_set& run_agents) {
  if (is_primitive(run_agents, f))
    return {done.insert(f), std::move(todo)};
  return {std::move(done), todo.insert(f)};
}

std::pair<formula_set, formula_set>
place_formulas(formula f1, formula f2, formula_set done, formula_set todo,
               const agent_set& run_agents) {
  auto [d, t] = place_formula(f1, std::move(done), std::move(todo), run_agents);
  return place_formula(f2, std::move(d), std::move(t), run_agents);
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
rule rule_for(formula f, const agent_set& run_agents) {
  const agent_set empty;
  switch (f.get_kind()) {
  case kind::And:
    return {{{f.left()}, {f.right()}}};
  case kind::Or:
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
  case kind::Or:
    return {{{formula::neg(g.left())}, {formula::neg(g.right())}}};
  case kind::And:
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
    if (agent_set::content_equal(g.coalition(), run_agents))
      return {{{formula::next(empty, formula::neg(g.sub()))}}};
    return {};
  default:
    return {};
  }
}

decomposition_node child_of(const decomposition_node& parent,
                            const alternative& alt,
                            const agent_set& run_agents) {
  decomposition_node child = parent;
  for (const placed& p : alt) {
    // A formula already done would only be dropped when its turn came: the
    // done set never loses a member. Leaving it out makes equal children
    // equal trees more often.
    if (p.to_todo || !is_primitive(run_agents, p.f)) {
      if (!child.done.contains(p.f))
        child.todo = child.todo.insert(p.f);
    } else {
      child.done = child.done.insert(p.f);
    }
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
                          const set_visitor& visit, ordered_expansion& out,
                          expansion_scratch& scratch) {
  std::sort(possible.begin(), possible.end(),
            [](formula a, formula b) { return compare(a, b) < 0; });
  possible.erase(std::unique(possible.begin(), possible.end()),
                 possible.end());
  if (possible.size() >= (1u << 15))
    return false;
  constexpr std::uint32_t unranked = ~std::uint32_t{0};
  // Ranks by formula number, kept from call to call (numbers grow with the
  // formula factory); an entry counts only when this call wrote it.
  std::vector<std::uint32_t>& rank_of_id = scratch.rank_of_id;
  std::vector<std::uint32_t>& call_of_id = scratch.call_of_id;
  std::uint32_t& call = scratch.call;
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
std::vector<formula_set> fully_expanded_sets(const formula_set& F,
                                             const agent_set& run_agents) {
  return expand(
             F, run_agents,
             [](std::size_t, const formula_set&, std::span<const formula>) {})
      .sets;
}

ordered_expansion expand(const formula_set& F, const agent_set& run_agents,
                         const set_visitor& visit) {
  expansion_scratch scratch;
  return expand(F, run_agents, visit, scratch, stop_check());
}

namespace {

// The done sets of every complete node, one per complete node reached
// (equal trees may come more than once), and every formula they can hold.
struct complete_sets {
  std::vector<formula_set> sets;
  std::vector<formula> possible;
};

complete_sets decompose(const formula_set& F, const agent_set& run_agents,
                        const stop_check& stop) {
  complete_sets out;
  if (F.empty())
    return out; // no step is taken, so no node is complete
  std::vector<decomposition_node> stack{{formula_set(), F}};
  std::unordered_map<const formula_node*, rule> rules;
  while (!stack.empty()) {
    stop.poll();
    decomposition_node n = std::move(stack.back());
    stack.pop_back();
    if (n.todo.empty()) {
      out.sets.push_back(std::move(n.done));
      continue;
    }
    formula f = n.todo.smallest();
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
      cached->second = rule_for(f, run_agents);
    const rule& r = cached->second;
    if (r.empty()) {
      stack.push_back(std::move(next));
      continue;
    }
    if (r.size == 1) {
      stack.push_back(child_of(next, r.alts[0], run_agents));
      continue;
    }
    decomposition_node second = child_of(next, r.alts[1], run_agents);
    decomposition_node first = child_of(next, r.alts[0], run_agents);
    // Two equal children yield the same complete sets: one is enough.
    bool same = first.done.root() == second.done.root() &&
                first.todo.root() == second.todo.root();
    if (!same)
      stack.push_back(std::move(second));
    stack.push_back(std::move(first));
  }
  out.possible = possible_members(F, rules);
  return out;
}

} // namespace

ordered_expansion expand(const formula_set& F, const agent_set& run_agents,
                         const set_visitor& visit, expansion_scratch& scratch,
                         const stop_check& stop) {
  ordered_expansion out;
  complete_sets complete = decompose(F, run_agents, stop);
  if (!sort_by_order_tokens(complete.sets, std::move(complete.possible), visit,
                            out, scratch))
    sort_by_tree_compare(complete.sets, visit, out);
  return out;
}

namespace {

// A decomposition node whose sets are shared trees.
struct shared_node {
  shared_trees::tree done = 0, todo = 0;
  friend bool operator==(const shared_node& a, const shared_node& b) {
    return a.done == b.done && a.todo == b.todo;
  }
};

shared_node shared_child_of(shared_trees& trees, shared_node parent,
                            const alternative& alt,
                            const agent_set& run_agents) {
  for (const placed& p : alt) {
    // As in child_of: a formula already done is not put to do again.
    if (p.to_todo || !is_primitive(run_agents, p.f)) {
      if (!trees.contains(parent.done, p.f))
        parent.todo = trees.insert_todo(parent.todo, p.f);
    } else {
      parent.done = trees.insert(parent.done, p.f);
    }
  }
  return parent;
}

// The done sets of the complete nodes, each tree once.
struct complete_shared_trees {
  std::vector<shared_trees::tree> trees;
  std::vector<formula> possible; // every formula they can hold
  bool given_up = false;          // see complete_trees
};

// Sharing pays where the complete trees, or their texts, come again and
// again; where nearly all texts differ, it only costs (every node is looked
// up in a table as large as the decomposition). The first complete trees
// tell which case it is.
constexpr std::size_t trees_to_judge_sharing = 4096;
bool sharing_pays(const shared_trees& trees,
                  const std::vector<shared_trees::tree>& first) {
  std::vector<std::uint64_t> texts;
  texts.reserve(first.size());
  for (shared_trees::tree t : first)
    texts.push_back(trees.text_hash(t));
  std::sort(texts.begin(), texts.end());
  auto distinct = static_cast<std::size_t>(
      std::unique(texts.begin(), texts.end()) - texts.begin());
  return 10 * distinct < 9 * first.size();
}

complete_shared_trees complete_trees(shared_trees& trees,
                                     const formula_set& F,
                                     const agent_set& run_agents,
                                     const stop_check& stop) {
  using tree = shared_trees::tree;
  std::vector<tree> complete;
  tree start = 0;
  F.for_each([&](formula f) { start = trees.insert_todo(start, f); });
  std::vector<shared_node> stack{{0, start}};
  std::unordered_map<const formula_node*, rule> rules;
  while (!stack.empty()) {
    stop.poll();
    shared_node n = stack.back();
    stack.pop_back();
    if (n.todo == 0) {
      complete.push_back(n.done);
      if (complete.size() == trees_to_judge_sharing &&
          !sharing_pays(trees, complete))
        return {{}, {}, true};
      continue;
    }
    formula f = trees.smallest(n.todo);
    tree rest = trees.remove_min_todo(n.todo);
    if (trees.contains(n.done, f)) {
      stack.push_back({n.done, rest});
      continue;
    }
    shared_node next{trees.insert(n.done, f), rest};
    auto [cached, fresh] = rules.try_emplace(f.node());
    if (fresh)
      cached->second = rule_for(f, run_agents);
    const rule& r = cached->second;
    if (r.empty()) {
      stack.push_back(next);
      continue;
    }
    if (r.size == 1) {
      stack.push_back(shared_child_of(trees, next, r.alts[0], run_agents));
      continue;
    }
    shared_node second = shared_child_of(trees, next, r.alts[1], run_agents);
    shared_node first = shared_child_of(trees, next, r.alts[0], run_agents);
    if (!(first == second))
      stack.push_back(second);
    stack.push_back(first);
  }
  std::sort(complete.begin(), complete.end());
  complete.erase(std::unique(complete.begin(), complete.end()), complete.end());
  return {std::move(complete), possible_members(F, rules)};
}

// The least tree of each group of trees with the same texts, in no
// particular order. Trees are grouped by their text hashes first, so that
// only trees of one hash are compared.
std::vector<shared_trees::tree>
least_of_each_text(const shared_trees& trees,
                   const std::vector<shared_trees::tree>& complete) {
  using tree = shared_trees::tree;
  std::vector<std::pair<std::uint64_t, tree>> by_hash;
  by_hash.reserve(complete.size());
  for (tree t : complete)
    by_hash.emplace_back(trees.text_hash(t), t);
  std::sort(by_hash.begin(), by_hash.end());
  std::vector<tree> least;
  for (std::size_t i = 0; i < by_hash.size();) {
    const std::size_t groups = least.size(); // the groups of this hash follow
    std::size_t j = i;
    for (; j < by_hash.size() && by_hash[j].first == by_hash[i].first; ++j) {
      tree t = by_hash[j].second;
      auto same = std::find_if(
          least.begin() + static_cast<std::ptrdiff_t>(groups), least.end(),
          [&](tree g) { return trees.same_texts(t, g); });
      if (same == least.end())
        least.push_back(t);
      else if (trees.compare(t, *same) < 0)
        *same = t;
    }
    i = j;
  }
  return least;
}

} // namespace

ordered_expansion expand_for_states(const formula_set& F,
                                    const agent_set& run_agents,
                                    const set_visitor& visit,
                                    expansion_scratch& scratch,
                                    const stop_check& stop) {
  if (F.empty())
    return {}; // no step is taken, so no node is complete
  shared_trees& trees = scratch.trees;
  trees.clear();
  complete_shared_trees complete = complete_trees(trees, F, run_agents, stop);
  if (complete.given_up)
    return expand(F, run_agents, visit, scratch, stop);
  std::vector<shared_trees::tree> least =
      least_of_each_text(trees, complete.trees);
  std::vector<formula_set> sets;
  sets.reserve(least.size());
  for (shared_trees::tree t : least)
    sets.push_back(trees.to_set(t));
  trees.clear(); // the sets made hold what they need
  ordered_expansion out;
  if (!sort_by_order_tokens(sets, std::move(complete.possible), visit, out,
                            scratch))
    sort_by_tree_compare(sets, visit, out);
  return out;
}

} // namespace vorn::construction

// The construction steps on values: decomposition into fully expanded sets,
// the numbered next-time formulas and move vectors of a state, and the
// successor formula sets of a state.

#include "formula/Formula.hpp"
#include "formula/Pretty_printer.hpp"
#include "tableau/Except.hpp"
#include "construction/Expansion.hpp"
#include "construction/Next_time.hpp"
#include "construction/Shared_trees.hpp"
#include "construction/Successors.hpp"
#include "report/Graph_listing.hpp"
#include "tableau/Predicates.hpp"
#include "tableau/Store.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <span>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorn::test_support;

using namespace vorn;
using construction::fully_expanded_sets;

std::string text(const formula_set& s) {
  return "{" + pretty_printer::string_of_formulae_line(s) + "}";
}

std::string text(const std::vector<formula>& fs) {
  std::string out = "{";
  for (std::size_t i = 0; i < fs.size(); ++i)
    out += (i ? " ; " : "") + pretty_printer::string_of_formula_line(fs[i]);
  return out + "}";
}

// Tests of the construction speak of p, q, r and Top.
class Construction_formulas : public vorn::test_support::Formula_fixture {
protected:
  // These members are initialised after the Formula_fixture base has been constructed, so its
  // builders P and T can be used here. They are const, so a test cannot change the formulas it
  // later compares against.
  const formula p = P("p");
  const formula q = P("q");
  const formula r = P("r");
  const formula top = T();
};
using ConstructionStore = Construction_formulas;

formula neg(formula f) { return formula::neg(f); }

// --- Decomposition -------------------------------------------------------------

using Decomposition = ConstructionStore;

using NextTimeList = Construction_formulas;
using MoveVectors = Construction_formulas;
using SuccessorPrestates = Construction_formulas;

TEST_F(Decomposition, FullyExpandedSetsAndTheirOrder) {
  const agent_set a1 = agents({1});
  const agent_set all_agents_12 = agents({1, 2});
  const agent_set none;

  formula p_or_q = formula::disjunction(p, q);
  formula always = formula::always(a1, p);
  formula until = formula::until(a1, p, q);
  formula ev = formula::eventually(a1, q);
  formula not_ev = neg(ev);
  formula not_until = neg(until);
  formula not_always = neg(always);
  // A negated next-time formula whose coalition is the whole agent set gains a companion, <<>>X of
  // the negated body. The cases below pair this formula with agents {2, 1} to show that coalitions
  // match by content, not by the order in which they were written.
  formula not_next_all_agents = neg(formula::next(all_agents_12, p));
  formula not_next_none = neg(formula::next(none, p));
  // The always part unfolds to p\/q, which the conjunction has already placed. If the second
  // placement were split again, a set holding both p and q would appear; the table expects just
  // the p set and the q set.
  formula conj = formula::conjunction(p_or_q, formula::always(a1, p_or_q));

  struct Case {
    const char* what;
    formula_set input;
    // The agent set of the run, which decides whether a coalition counts as whole. For ~<<1>>G p
    // the run {1} adds <<>>X ~<<1>>G p to the second set, while the run {1, 2} leaves that formula
    // out.
    agent_set run_agents;
    std::vector<std::vector<formula>> expected; // members in formula order
  };
  const Case cases[] = {
      {"proposition", set_of({p}), a1, {{p}}},
      {"disjunction", set_of({p_or_q}), a1, {{p, p_or_q}, {q, p_or_q}}},
      {"disjunction of equal parts",
       set_of({formula::disjunction(p, p)}),
       a1,
       {{p, formula::disjunction(p, p)}}},
      {"inconsistent conjunction",
       set_of({formula::conjunction(p, neg(p))}),
       a1,
       {{p, neg(p), formula::conjunction(p, neg(p))}}},
      {"double negation", set_of({neg(neg(q))}), a1, {{q, neg(neg(q))}}},
      {"negated disjunction",
       set_of({neg(p_or_q)}),
       a1,
       {{neg(p), neg(q), neg(p_or_q)}}},
      {"negated conjunction",
       set_of({neg(formula::conjunction(p, q))}),
       a1,
       {{neg(p), neg(formula::conjunction(p, q))},
        {neg(q), neg(formula::conjunction(p, q))}}},
      {"always",
       set_of({always}),
       a1,
       {{p, formula::next(a1, always), always}}},
      {"until",
       set_of({until}),
       a1,
       {{p, formula::next(a1, until), until}, {q, until}}},
      {"eventually: Top is never added",
       set_of({ev}),
       a1,
       {{q, ev}, {formula::next(a1, ev), ev}}},
      {"negated eventually, coalition not the agent set",
       set_of({not_ev}),
       all_agents_12,
       {{neg(q), neg(formula::next(a1, ev)), not_ev}}},
      {"negated until",
       set_of({not_until}),
       all_agents_12,
       {{neg(p), neg(q), not_until},
        {neg(q), neg(formula::next(a1, until)), not_until}}},
      {"negated always, coalition not the agent set",
       set_of({not_always}),
       all_agents_12,
       {{neg(p), not_always}, {neg(formula::next(a1, always)), not_always}}},
      {"negated always over the whole agent set",
       set_of({not_always}),
       a1,
       {{neg(p), not_always},
        {neg(formula::next(a1, always)), not_always,
         formula::next(none, neg(always))}}},
      {"negated next of the whole agent set",
       set_of({not_next_all_agents}),
       agents({2, 1}),
       {{not_next_all_agents, formula::next(none, neg(p))}}},
      {"negated next without agents",
       set_of({not_next_none}),
       none,
       {{not_next_none, formula::next(none, neg(p))}}},
      {"negated next of a smaller coalition is kept",
       set_of({neg(formula::next(a1, p))}),
       all_agents_12,
       {{neg(formula::next(a1, p))}}},
      {"a part already present is not added twice",
       set_of({p, p_or_q}),
       a1,
       {{p, p_or_q}, {p, q, p_or_q}}},
      {"a disjunction placed again is not split again",
       set_of({conj}),
       a1,
       {{p, conj, p_or_q, formula::next(a1, formula::always(a1, p_or_q)),
         formula::always(a1, p_or_q)},
        {q, conj, p_or_q, formula::next(a1, formula::always(a1, p_or_q)),
         formula::always(a1, p_or_q)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<formula_set> result =
        fully_expanded_sets(c.input, c.run_agents);
    // Stops the test on a wrong count, because the loop below indexes c.expected with positions
    // taken from result.
    ASSERT_EQ(result.size(), c.expected.size());
    for (std::size_t i = 0; i < result.size(); ++i) {
      SCOPED_TRACE("set " + std::to_string(i));
      // elements() lists members in formula order, so this check does not see the order of
      // insertion. The tree_compare tests that follow cover that.
      EXPECT_EQ(result[i].elements(), c.expected[i])
          << text(result[i].elements()) << " instead of "
          << text(c.expected[i]);
    }
  }
}

// An empty input takes no decomposition step and so has no complete node.
// The construction loop never passes one.
TEST_F(Decomposition, EmptySetHasNoFullyExpandedSet) {
  EXPECT_TRUE(fully_expanded_sets(formula_set(), agents({1})).empty());
}

// Uses tree_compare, which also sees how a set was built, to fix the order in which unfolding
// inserts members. A change in that order could leave the members equal and still alter the order
// of the results.
TEST_F(Decomposition, UntilUnfoldingInsertsTheNextFormulaLast) {
  const agent_set a1 = agents({1});
  formula until = formula::until(a1, p, q);
  formula next = formula::next(a1, until);
  std::vector<formula_set> result = fully_expanded_sets(set_of({until}), a1);
  ASSERT_EQ(result.size(), 2u);
  // Until first (it is picked first), then p, then the next-time formula
  // when it is picked from the to-do set.
  EXPECT_EQ(formula_set::tree_compare(result[0], set_of({until, p, next})), 0)
      << text(result[0]);
  // The same three members with the last two insertions swapped must compare as different. Without
  // this check the equality above could pass even if tree_compare looked at members alone.
  EXPECT_NE(formula_set::tree_compare(result[0], set_of({until, next, p})), 0);
  EXPECT_EQ(formula_set::tree_compare(result[1], set_of({until, q})), 0);

  // The always unfolding places its next-time formula at once, after h.
  formula always = formula::always(a1, formula::disjunction(p, q));
  // The body is a disjunction here, so it has to wait in the to-do set and be split later. This
  // makes the early filing of the next-time formula visible: it precedes p\/q in the insertion
  // order, and p, the chosen part, comes last.
  result = fully_expanded_sets(set_of({always}), a1);
  ASSERT_EQ(result.size(), 2u);
  EXPECT_EQ(formula_set::tree_compare(result[0],
                                      set_of({always, formula::next(a1, always),
                                              formula::disjunction(p, q), p})),
            0)
      << text(result[0]);
}

TEST_F(Decomposition, EqualMembersBuiltInAnotherOrderAreAnotherSet) {
  // {p\/q ; q\/p}: the branch p-then-q and the branch q-then-p both end with
  // the four members p, q, p\/q, q\/p, inserted in different orders. The two
  // trees differ, so both are results, ordered by tree comparison.
  formula pq = formula::disjunction(p, q), qp = formula::disjunction(q, p);
  // p\/q is split first, then q\/p in each branch. After p, the second split either finds p
  // already present, leaving three members, or adds q, making four. The q branch mirrors this,
  // which gives 2 * 2 = 4 results.
  std::vector<formula_set> result =
      fully_expanded_sets(set_of({pq, qp}), agent_set());
  const formula_set expected[] = {
      set_of({pq, p, qp}),
      set_of({pq, p, qp, q}),
      set_of({pq, q, qp}),
      set_of({pq, q, qp, p}),
  };
  ASSERT_EQ(result.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE("set " + std::to_string(i) + " " + text(result[i]));
    EXPECT_EQ(formula_set::tree_compare(result[i], expected[i]), 0);
  }
  // Results 1 and 3 hold the same four members, yet both are kept as separate results. Content
  // equality and tree equality must therefore not be exchanged when duplicates are removed.
  EXPECT_TRUE(formula_set::content_equal(result[1], result[3]));
}

// expand orders the sets by the tree order and shows each set's members,
// ascending, under the number of the set as made. A decomposition with more
// distinct formulas than 16-bit order tokens can name is ordered the plain
// way; both ways must agree with the tree order.
TEST_F(Decomposition, ExpansionOrdersSetsAndShowsTheirMembers) {
  for (int extra : {0, 40000}) {
    SCOPED_TRACE(std::to_string(extra) + " extra propositions");
    std::vector<formula> start{formula::disjunction(p, q),
                               formula::disjunction(q, p),
                               formula::disjunction(r, neg(p))};
    for (int i = 0; i < extra; ++i)
      start.push_back(P("x" + std::to_string(i)));
    std::map<std::size_t, std::vector<formula>> seen;
    construction::ordered_expansion result = construction::expand(
        set_of(start), agent_set(),
        [&](std::size_t k, const formula_set& set,
            std::span<const formula> members) {
          EXPECT_EQ(set.elements(),
                    std::vector<formula>(members.begin(), members.end()));
          seen[k].assign(members.begin(), members.end());
        });
    ASSERT_EQ(result.sets.size(), 8u);
    ASSERT_EQ(result.made.size(), 8u);
    for (std::size_t i = 0; i < result.sets.size(); ++i) {
      ASSERT_TRUE(seen.count(result.made[i]));
      EXPECT_EQ(seen[result.made[i]], result.sets[i].elements());
      if (i > 0) {
        EXPECT_LT(formula_set::tree_compare(result.sets[i - 1],
                                            result.sets[i]),
                  0);
      }
    }
    std::vector<formula_set> plain =
        fully_expanded_sets(set_of(start), agent_set());
    ASSERT_EQ(plain.size(), result.sets.size());
    for (std::size_t i = 0; i < plain.size(); ++i)
      EXPECT_EQ(formula_set::tree_compare(plain[i], result.sets[i]), 0);
  }
}

// Shared trees are made by the set insertion, so every insertion order
// gives the tree that formula sets give; equal trees are one number; the
// tree comparison and the text test agree with those of formula sets. The
// two coalition shapes of <<1,2>>X p print alike.
TEST_F(Decomposition, SharedTreesAreFormulaSetsMadeOnce) {
  // The coalitions written 1,2 and 2,1: the last written agent goes first.
  agent_set one_two = agent_set().insert(2).insert(1);
  agent_set two_one = agent_set().insert(1).insert(2);
  std::vector<formula> members{p, q, r, neg(p), formula::disjunction(p, q),
                               formula::next(one_two, p),
                               formula::next(two_one, p)};
  std::sort(members.begin(), members.end(),
            [](formula a, formula b) { return compare(a, b) < 0; });
  construction::shared_trees trees;
  std::vector<std::pair<construction::shared_trees::tree, formula_set>> made;
  std::vector<formula> order = members;
  do {
    // The first five of each order, inserted one by one.
    construction::shared_trees::tree t = 0;
    formula_set set;
    for (std::size_t i = 0; i < 5; ++i) {
      t = trees.insert(t, order[i]);
      set = set.insert(order[i]);
    }
    made.emplace_back(t, set);
  } while (std::next_permutation(
      order.begin(), order.end(),
      [](formula a, formula b) { return compare(a, b) < 0; }));
  auto sign = [](int c) { return (c > 0) - (c < 0); };
  for (std::size_t i = 0; i < made.size(); i += 7) {
    const auto& [t, set] = made[i];
    ASSERT_EQ(formula_set::tree_compare(trees.to_set(t), set), 0) << text(set);
    EXPECT_TRUE(trees.contains(t, set.smallest()));
    EXPECT_EQ(trees.smallest(t), set.smallest());
    const auto& [u, other] = made[(i * 31 + 17) % made.size()];
    int c = formula_set::tree_compare(set, other);
    EXPECT_EQ(sign(trees.compare(t, u)), sign(c)) << text(set) << text(other);
    EXPECT_EQ(t == u, c == 0);
    EXPECT_EQ(trees.same_texts(t, u),
              pretty_printer::string_of_formulae(set) ==
                  pretty_printer::string_of_formulae(other))
        << text(set) << text(other);
  }
}

// A large decomposition (whose insertions are remembered) followed by a
// small one that gets the same tree numbers for other trees: no insertion
// of the first may answer for the second.
TEST_F(Decomposition, SharedTreesForgetTheirInsertionsWhenCleared) {
  std::vector<formula> atoms;
  for (int i = 0; i < 5000; ++i)
    atoms.push_back(P("x" + std::to_string(i)));
  construction::shared_trees trees;
  auto build = [&](std::initializer_list<std::size_t> picks) {
    construction::shared_trees::tree t = 0;
    formula_set set;
    for (std::size_t i : picks) {
      t = trees.insert(t, atoms[i]);
      set = set.insert(atoms[i]);
    }
    return std::pair{t, set};
  };
  for (int round = 0; round < 2; ++round) {
    construction::shared_trees::tree t = 0;
    for (formula a : atoms)
      t = trees.insert(t, a);
    ASSERT_EQ(trees.to_set(t).size(), atoms.size());
    auto [small, set] = build({0, 1, 2});
    EXPECT_EQ(formula_set::tree_compare(trees.to_set(small), set), 0);
    trees.clear();
    // Tree 1 is now {x5}, no longer {x0}.
    auto [other, other_set] = build({5, 1, 2});
    EXPECT_EQ(formula_set::tree_compare(trees.to_set(other), other_set), 0)
        << text(trees.to_set(other));
    trees.clear();
  }
}

// Of the sets with one text the construction makes one state, from the
// least tree: the sets it is given must be those of expand, in the same
// order, of which a set with the text of a set before it may be left out.
// The cases cover small decompositions, one whose sets repeat their texts
// on many branches, one whose sets all differ (ordered the plain way), and
// formulas that differ only in a coalition's shape, which print alike.
TEST_F(Decomposition, SetsForStatesAreTheFirstOfEachText) {
  auto pairs = [](int n, bool both_orders) {
    std::string text;
    for (int i = 1; i <= n; ++i) {
      std::string a = "a" + std::to_string(i), b = "b" + std::to_string(i);
      text += (i > 1 ? " /\\ " : "") + ("(" + a + " \\/ " + b + ")");
      if (both_orders)
        text += " /\\ (" + b + " \\/ " + a + ")";
    }
    return text;
  };
  const std::string cases[] = {
      "p",
      "(p \\/ q) /\\ (q \\/ p)",
      "(<<1,2>>X p \\/ <<2,1>>X p) /\\ (<<2,1>>X p \\/ q)",
      "<<1>>G (p \\/ ~q) /\\ (~<<2>>X p \\/ <<1>>F q)",
      pairs(7, true),  // 4^7 branches, many sharing texts
      pairs(13, false) // 2^13 branches, every text different
  };
  for (const std::string& formula_text : cases) {
    SCOPED_TRACE(formula_text);
    formula_set start = parse(formula_text);
    agent_set agents = agents_of_set(start);
    std::vector<formula_set> all =
        construction::expand(start, agents,
                             [](std::size_t, const formula_set&,
                                std::span<const formula>) {})
            .sets;
    std::map<std::size_t, std::vector<formula>> seen;
    construction::expansion_scratch scratch;
    construction::ordered_expansion given = construction::expand_for_states(
        start, agents,
        [&](std::size_t k, const formula_set& set,
            std::span<const formula> members) {
          EXPECT_EQ(set.elements(),
                    std::vector<formula>(members.begin(), members.end()));
          seen[k].assign(members.begin(), members.end());
        },
        scratch, stop_check());
    ASSERT_EQ(given.made.size(), given.sets.size());
    for (std::size_t i = 0; i < given.sets.size(); ++i) {
      ASSERT_TRUE(seen.count(given.made[i]));
      EXPECT_EQ(seen[given.made[i]], given.sets[i].elements());
    }
    // Walking both lists, the first set of each text must agree.
    auto firsts = [](const std::vector<formula_set>& sets) {
      std::vector<formula_set> out;
      std::set<std::string> texts;
      for (const formula_set& set : sets)
        if (texts.insert(pretty_printer::string_of_formulae(set)).second)
          out.push_back(set);
      return out;
    };
    std::vector<formula_set> expected = firsts(all), got = firsts(given.sets);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
      ASSERT_EQ(formula_set::tree_compare(got[i], expected[i]), 0)
          << i << ": " << text(got[i]) << " against " << text(expected[i]);
    // And every set given is one of expand's, in expand's order.
    std::size_t at = 0;
    for (const formula_set& set : given.sets) {
      while (at < all.size() && formula_set::tree_compare(all[at], set) != 0)
        ++at;
      ASSERT_LT(at, all.size()) << text(set) << " is not in order";
      ++at;
    }
  }
}

TEST_F(Decomposition, PlacementRuleFilesPrimitiveFormulasAsDone) {
  const agent_set run_agents = agents({1, 2});
  formula next_all_agents = neg(formula::next(agents({2, 1}), p));
  formula next_one = neg(formula::next(agents({1}), p));

  auto [done, todo] =
      construction::place_formulas(formula::disjunction(p, q), neg(q),
                                   formula_set(), formula_set(), run_agents);
  EXPECT_EQ(done.elements(), (std::vector<formula>{neg(q)}));
  EXPECT_EQ(todo.elements(),
            (std::vector<formula>{formula::disjunction(p, q)}));

  std::tie(done, todo) =
      construction::place_formula(next_all_agents, done, todo, run_agents);
  EXPECT_EQ(todo.elements(), (std::vector<formula>{
                                 next_all_agents, formula::disjunction(p, q)}));
  std::tie(done, todo) =
      construction::place_formula(next_one, done, todo, run_agents);
  std::tie(done, todo) =
      construction::place_formula(neg(q), done, todo, run_agents);
  EXPECT_EQ(done.elements(), (std::vector<formula>{neg(q), next_one}));
}

// --- Next-time formulas and move vectors ----------------------------------------

struct entry_view {
  // An entry uses one of the two indices and holds -1 in the other: (0, -1) is the first positive
  // formula and (-1, 0) the first negated one.
  std::int64_t positive_index, negative_index;
  formula f;
  bool operator==(const entry_view& o) const {
    return positive_index == o.positive_index &&
           negative_index == o.negative_index && f == o.f;
  }
};

std::vector<entry_view> view(const next_time_list& list) {
  std::vector<entry_view> out;
  for (const auto& e : list)
    out.push_back({e.positive_index, e.negative_index, e.f});
  return out;
}

void PrintTo(const entry_view& e, std::ostream* os) {
  *os << "(" << e.positive_index << ", " << e.negative_index << ", "
      << pretty_printer::string_of_formula_line(e.f) << ")";
}

TEST_F(NextTimeList, NumberingFromTheGreatestFormulaDown) {
  const agent_set a1 = agents({1}), a2 = agents({2});
  const agent_set run_agents = agents({1, 2, 3});
  formula x1p = formula::next(a1, p), x2q = formula::next(a2, q);
  formula nx1q = neg(formula::next(a1, q));
  formula nx2q = neg(formula::next(a2, q));
  formula nx_all_agents = neg(formula::next(agents({3, 2, 1}), p));
  formula nx_none = neg(formula::next(agent_set(), p));
  formula x_all_agents = formula::next(run_agents, r);
  formula x_none = formula::next(agent_set(), r);

  struct Case {
    const char* what;
    formula_set set;
    std::vector<entry_view> expected;
    std::int64_t total, m, l;
  };
  const Case cases[] = {
      {"no next-time formula",
       set_of({p, formula::always(a1, p), formula::eventually(a1, q)}),
       {},
       0,
       0,
       0},
      {"two positive: the greater gets 0",
       set_of({x1p, x2q}),
       {{0, -1, x2q}, {1, -1, x1p}},
       2,
       2,
       0},
      {"one positive, two negative",
       set_of({nx1q, x1p, nx2q, p}),
       {{-1, 0, nx2q}, {-1, 1, nx1q}, {0, -1, x1p}},
       3,
       1,
       2},
      {"negated next of the whole agent set is not listed",
       set_of({nx_all_agents, x1p}),
       {{0, -1, x1p}},
       1,
       1,
       0},
      {"empty and whole coalitions",
       set_of({nx_none, x_all_agents, x_none}),
       {{-1, 0, nx_none}, {0, -1, x_all_agents}, {1, -1, x_none}},
       3,
       2,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    next_time_list list = construction::next_time_entries_of(c.set, run_agents);
    EXPECT_EQ(view(list), c.expected);
    auto counts = construction::count_next_time_entries(list);
    EXPECT_EQ(counts.total, c.total);
    EXPECT_EQ(counts.positive, c.m);
    EXPECT_EQ(counts.negative, c.l);
  }
}

TEST_F(MoveVectors, AllVectorsInTheirOrder) {
  struct Case {
    agent_set run_agents;
    move n;
    std::vector<move_vector> expected;
  };
  const Case cases[] = {
      {agents({2, 1}), 2,
       {{{1, 0}, {2, 0}}, {{1, 0}, {2, 1}}, {{1, 1}, {2, 0}},
        {{1, 1}, {2, 1}}}},
      {agents({1, 2, 3}), 1, {{{1, 0}, {2, 0}, {3, 0}}}},
      {agents({5}), 3, {{{5, 0}}, {{5, 1}}, {{5, 2}}}},
      {agent_set(), 1, {{}}},
      {agent_set(), 4, {{}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.run_agents.size()) + " agents, " +
                 std::to_string(c.n) + " moves");
    move_vector_space space =
        construction::move_vector_space_of(c.run_agents, c.n);
    ASSERT_EQ(space.count, c.expected.size());
    for (move_vector_code v = 0; v < space.count; ++v) {
      EXPECT_EQ(space.decode(v), c.expected[v]);
      EXPECT_EQ(space.encode(c.expected[v]), v);
    }
  }
  // Three agents and three moves: 27 vectors, the last agent fastest.
  move_vector_space big =
      construction::move_vector_space_of(agents({1, 2, 3}), 3);
  EXPECT_EQ(big.count, 27u);
  EXPECT_EQ(big.decode(5), (move_vector{{1, 0}, {2, 1}, {3, 2}}));
  EXPECT_EQ(big.decode(26), (move_vector{{1, 2}, {2, 2}, {3, 2}}));
}

// --- Successor prestates -----------------------------------------------------------

struct successor_view {
  std::vector<formula> formulae;
  // The codes of the move vectors that lead to this formula set, compared in order. The tests
  // expect them ascending.
  std::vector<move_vector_code> vectors;
  bool operator==(const successor_view& o) const {
    return formulae == o.formulae && vectors == o.vectors;
  }
};

void PrintTo(const successor_view& s, std::ostream* os) {
  *os << text(s.formulae) << " by";
  for (move_vector_code v : s.vectors)
    *os << " " << v;
}

std::vector<successor_view> successors(const next_time_list& list,
                                       const agent_set& run_agents, move n,
                                       std::int64_t m, std::int64_t l) {
  auto space = std::make_shared<const move_vector_space>(
      construction::move_vector_space_of(run_agents, n));
  std::vector<successor_view> out;
  for (const auto& s :
       construction::successors_of_state(list, space, m, l, run_agents)) {
    out.push_back({s.formulae.elements(), s.move_vectors->vectors});
  }
  return out;
}

TEST_F(SuccessorPrestates, WorkedExampleVectorByVector) {
  // Agents 1 and 2; the state holds <<1>>Xp and ~<<1>>Xq.
  const agent_set run_agents = agents({1, 2});
  formula x1p = formula::next(agents({1}), p);
  formula nx1q = neg(formula::next(agents({1}), q));
  const next_time_list list{{-1, 0, nx1q}, {0, -1, x1p}};
  const std::int64_t m = 1, l = 1;

  struct Case {
    move_vector moves_played;
    std::vector<agent> voters;
    std::vector<formula> gamma;
  };
  const Case cases[] = {
      {{{1, 0}, {2, 0}}, {}, {p}},
      {{{1, 0}, {2, 1}}, {2}, {p, neg(q)}},
      {{{1, 1}, {2, 0}}, {1}, {top}},
      {{{1, 1}, {2, 1}}, {1, 2}, {neg(q)}},
  };
  const std::vector<successor_view> outcomes =
      successors(list, run_agents, 2, m, l);
  const move_vector_space space =
      construction::move_vector_space_of(run_agents, 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(report::string_of_move_vector(c.moves_played, "line"));
    EXPECT_EQ(construction::voting_agents(c.moves_played, m).elements(),
              c.voters);
    EXPECT_EQ(construction::chosen_negative_index(c.moves_played, m, l), 0);
    // The vector leads to the successor set of its case.
    const move_vector_code code = space.encode(c.moves_played);
    auto by_vector = std::find_if(
        outcomes.begin(), outcomes.end(), [&](const successor_view& s) {
          return std::find(s.vectors.begin(), s.vectors.end(), code) !=
                 s.vectors.end();
        });
    ASSERT_NE(by_vector, outcomes.end());
    EXPECT_EQ(by_vector->formulae, c.gamma);
  }

  // Each outcome is new; the pair of the greatest vector comes first.
  EXPECT_EQ(successors(list, run_agents, 2, m, l),
            (std::vector<successor_view>{
                {{neg(q)}, {3}}, {{top}, {2}}, {{p, neg(q)}, {1}}, {{p}, {0}}}));
}

TEST_F(SuccessorPrestates, VotesChooseTheNegativeFormula) {
  // Two negative entries of the empty coalition: every agent must vote and
  // the votes, summed modulo 2, choose the formula.
  const agent_set run_agents = agents({1, 2});
  const agent_set none;
  formula nxp = neg(formula::next(none, p));
  formula nxq = neg(formula::next(none, q));
  formula x1r = formula::next(agents({1}), r);
  const next_time_list list{{-1, 0, nxp}, {-1, 1, nxq}, {0, -1, x1r}};
  const std::int64_t m = 1, l = 2;

  EXPECT_EQ(construction::chosen_negative_index({{1, 2}, {2, 2}}, m, l), 0);
  EXPECT_EQ(construction::chosen_negative_index({{1, 1}, {2, 2}}, m, l), 1);
  EXPECT_EQ(construction::chosen_negative_index({{1, 0}, {2, 2}}, m, l), 1);
  EXPECT_EQ(construction::voting_agents({{1, 0}, {2, 2}}, m).elements(),
            (std::vector<agent>{2}));

  // Codes are 3 * move(1) + move(2).
  EXPECT_EQ(successors(list, run_agents, 3, m, l),
            (std::vector<successor_view>{{{neg(p)}, {4, 8}},
                                         {{neg(q)}, {5, 7}},
                                         {{top}, {3, 6}},
                                         {{r}, {0, 1, 2}}}));
}

TEST_F(SuccessorPrestates, SharedOutcomesAndMoveToFrontOrder) {
  const agent_set run_agents = agents({1, 2});
  formula x1p = formula::next(agents({1}), p);
  formula x1q = formula::next(agents({1}), q);
  // Agent 2's move never matters: two pairs of two vectors.
  EXPECT_EQ(successors({{0, -1, x1q}, {1, -1, x1p}}, run_agents, 2, 2, 0),
            (std::vector<successor_view>{{{p}, {2, 3}}, {{q}, {0, 1}}}));

  // Outcomes q, top, q, p over the four vectors: the q pair moves back to the
  // front when vector 2 joins it, so it ends before the top pair. A coalition
  // equal to the agent set carries p only when both agents play 1.
  formula x2q = formula::next(agents({2}), q);
  formula x12p = formula::next(agents({2, 1}), p);
  // Code 1 has agent 1 playing 0 and agent 2 playing 1, so neither coalition is united behind its
  // formula and the result is Top. In code 3 both play 1, the index of the {1, 2} entry, which
  // yields p.
  EXPECT_EQ(
      successors({{0, -1, x2q}, {1, -1, x12p}}, run_agents, 2, 2, 0),
      (std::vector<successor_view>{{{p}, {3}}, {{q}, {0, 2}}, {{top}, {1}}}));
}

// The list holds one explicit next-time formula over Top, so m is 1 and each agent has just move
// 0. That leaves a single vector and a single successor, {Top}.
TEST_F(SuccessorPrestates, StateWithoutNextTimeFormulasLeadsToTop) {
  const agent_set run_agents = agents({1, 2});
  formula top_next = formula::next(run_agents, top);
  EXPECT_EQ(successors({{0, -1, top_next}}, run_agents, 1, 1, 0),
            (std::vector<successor_view>{{{top}, {0}}}));
  // Without agents there is one empty vector.
  EXPECT_EQ(successors({{0, -1, formula::next(agent_set(), top)}}, agent_set(),
                       1, 1, 0),
            (std::vector<successor_view>{{{top}, {0}}}));
  // An empty coalition carries its formula into every successor.
  EXPECT_EQ(successors({{0, -1, formula::next(agents({1}), q)},
                        {1, -1, formula::next(agent_set(), p)}},
                       run_agents, 2, 2, 0),
            (std::vector<successor_view>{{{p}, {2, 3}}, {{p, q}, {0, 1}}}));
}

TEST_F(SuccessorPrestates, MalformedEntriesAreImpossibleCases) {
  const agent_set run_agents = agents({1});
  auto space = std::make_shared<const move_vector_space>(
      construction::move_vector_space_of(run_agents, 2));
  // A positive entry that is no next-time formula.
  const next_time_list bad_positive{{0, -1, p},
                                    {1, -1, formula::next(run_agents, q)}};
  EXPECT_THROW(
      construction::successors_of_state(bad_positive, space, 2, 0, run_agents),
      except::Impossible_case);
  // A negative entry that is not a negated next-time formula.
  const next_time_list bad_negative{{-1, 0, neg(p)},
                                    {0, -1, formula::next(run_agents, q)}};
  EXPECT_THROW(
      construction::successors_of_state(bad_negative, space, 1, 1, run_agents),
      except::Impossible_case);
}

// A negative entry holding a plain proposition has no coalition to read.
TEST_F(SuccessorPrestates, NegativeEntryWithoutNextFormulaIsImpossible) {
  const agent_set run_agents = agents({1});
  auto space = std::make_shared<const move_vector_space>(
      construction::move_vector_space_of(run_agents, 2));
  const next_time_list bad{{-1, 0, p}, {0, -1, formula::next(run_agents, q)}};
  EXPECT_THROW(construction::successors_of_state(bad, space, 1, 1, run_agents),
               except::Impossible_case);
}

} // namespace

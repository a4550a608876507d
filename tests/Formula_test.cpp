// The formula model: the one total order on formulas (Top, kind rank, then
// arguments, coalitions by tree comparison), value equality, and the order in
// which formula sets enumerate their members.

#include "formula/Formula.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace vorn::test_support;
using namespace vorn::test_support::builders;

using vorn::agent;
using vorn::agent_set;
using vorn::formula;
using vorn::formula_set;
using vorn::kind;

class Formula_test : public vorn::test_support::Formula_fixture {};


// Keeps only the sign of a comparison, since compare may return any positive or negative number: 7
// gives 1 - 0 = 1, -3 gives 0 - 1 = -1, and 0 stays 0.
int sign(int c) { return (c > 0) - (c < 0); }

TEST_F(Formula_test, TheOrderIsTotalAndStrictAlongOneAscendingChain) {
  // Every formula is strictly below every later one; the chain walks the
  // kinds and, inside a kind, each argument in turn.
  const formula p = P("p"), q = P("q"), r = P("r"), a = P("a"), z = P("z");
  struct Entry {
    const char* what;
    formula f;
  };
  // The position in this list is the expected rank, so a new entry must go exactly where the order
  // puts it. Kind outweighs coalition (<<1>>Gz is before <<>>Fz), and coalition outweighs
  // arguments (<<1>>Xq is before <<2,1>>Xa, although a is below q). Within one coalition an
  // eventuality leads the untils, because its left argument is Top.
  const std::vector<Entry> chain = {
      {"T", T()},
      {"a", a},
      {"ab", P("ab")},
      {"abc", P("abc")},
      {"p", p},
      {"p1", P("p1")},
      {"p9", P("p9")},
      {"pa", P("pa")},
      {"q", q},
      {"z", z},
      {"~T", N(T())},
      {"~p", N(p)},
      {"~q", N(q)},
      {"~~p", N(N(p))},
      {"~(p/\\q)", N(formula::conjunction(p, q))},
      {"T/\\z", formula::conjunction(T(), z)},
      {"p/\\q", formula::conjunction(p, q)},
      {"p/\\r", formula::conjunction(p, r)},
      {"q/\\a", formula::conjunction(q, a)},
      {"p\\/q", formula::disjunction(p, q)},
      {"~z\\/a (z->a)", formula::disjunction(N(z), a)},
      {"<<>>Xz", X({}, z)},
      {"<<0>>Xa", X({0}, a)},
      {"<<1>>Xp", X({1}, p)},
      {"<<1>>Xq", X({1}, q)},
      {"<<2,1>>Xa", X({2, 1}, a)},
      {"<<2>>Xa", X({2}, a)},
      // One agent 9 has no left subtree: before the shape of 1,2.
      {"<<9>>X~~z", X({9}, N(N(z)))},
      {"<<1,2>>Xa", X({1, 2}, a)},
      {"<<1,2,3>>Xa", X({1, 2, 3}, a)},
      {"<<>>Ga", G({}, a)},
      {"<<1>>Gz", G({1}, z)},
      {"<<>>Fz", F({}, z)},
      {"<<>>aUz", U({}, a, z)},
      {"<<>>zUa", U({}, z, a)},
      {"<<1>>Fa", F({1}, a)},
      {"<<1>>Fp", F({1}, p)},
      {"<<1>>aUa", U({1}, a, a)},
      {"<<1>>pUq", U({1}, p, q)},
      {"<<1>>(~a)Ua", U({1}, N(a), a)},
      {"<<2,1>>Fa", F({2, 1}, a)},
      {"<<1,2>>TUa", F({1, 2}, a)},
  };
  // Compares every pair, not just neighbours: a comparison that is not transitive could order all
  // neighbours correctly and still fail on distant entries. Each pair is checked in both
  // directions, and equality must agree with the order.
  for (std::size_t i = 0; i < chain.size(); ++i) {
    SCOPED_TRACE(chain[i].what);
    EXPECT_EQ(vorn::compare(chain[i].f, chain[i].f), 0);
    for (std::size_t j = i + 1; j < chain.size(); ++j) {
      SCOPED_TRACE(std::string("against ") + chain[j].what);
      EXPECT_EQ(sign(vorn::compare(chain[i].f, chain[j].f)), -1);
      EXPECT_EQ(sign(vorn::compare(chain[j].f, chain[i].f)), 1);
      EXPECT_FALSE(chain[i].f == chain[j].f);
    }
  }
}

TEST_F(Formula_test, NamesCompareAsUnsignedBytes) {
  // A byte above 127 must come after every ASCII letter.
  EXPECT_LT(vorn::compare(P("z"), P("\xc3\xa9")), 0);
  // The prefix must win even over a following byte that would be -1 as a signed char.
  EXPECT_LT(vorn::compare(P("p"), P("p\xff")), 0);
  // The two sides of the sign boundary: 0x7f is 127 and 0x80 is 128, but read as a signed char
  // 0x80 would be -128 and the order would flip.
  EXPECT_LT(vorn::compare(P("p\x7f"), P("p\x80")), 0);
}

TEST_F(Formula_test, EqualStructuresAreEqualValues) {
  struct Case {
    const char* what;
    formula a, b;
    // The expected answer both of == and of compare returning 0, so the two notions of equality
    // cannot drift apart.
    bool equal;
  };
  const formula p = P("p");
  const Case cases[] = {
      {"built twice", formula::conjunction(P("p"), P("q")),
       formula::conjunction(p, P("q")), true},
      {"eventually is Until with Top", formula::eventually(written({1}), p),
       U({1}, T(), p), true},
      {"<<1,1>>Xp and <<1>>Xp", X({1, 1}, p), X({1}, p), true},
      {"<<1,2>>Xp and <<2,1>>Xp", X({1, 2}, p), X({2, 1}, p), false},
      {"<<1,2>>Xp and <<1,2>>Gp", X({1, 2}, p), G({1, 2}, p), false},
      {"Et and Ou", formula::conjunction(p, p), formula::disjunction(p, p),
       false},
      {"argument order", formula::conjunction(p, P("q")),
       formula::conjunction(P("q"), p), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.a == c.b, c.equal);
    EXPECT_EQ(vorn::compare(c.a, c.b) == 0, c.equal);
  }
}

TEST_F(Formula_test, FactoriesBuildWhatTheyAreAskedFor) {
  // No factory rewrites: the tableau must see exactly the parsed structure.
  const formula p = P("p");
  formula nn = N(N(p));
  // Fatal on failure, because the following lines take sub() of this formula and rely on its being
  // a negation.
  ASSERT_TRUE(nn.is(kind::Neg));
  EXPECT_TRUE(nn.sub().is(kind::Neg));
  EXPECT_EQ(nn.sub().sub(), p);

  formula ev = formula::eventually(written({2, 1}), p);
  ASSERT_TRUE(ev.is(kind::Until));
  EXPECT_TRUE(ev.left().is(kind::Top));
  EXPECT_EQ(ev.right(), p);
  // Compares shapes, not contents: content_equal would also accept a coalition rebuilt as 1,2.
  EXPECT_EQ(vorn::agent_set::tree_compare(ev.coalition(), written({2, 1})), 0);

  // Equal arguments must not collapse the conjunction to plain p.
  formula et_pp = formula::conjunction(p, p);
  EXPECT_TRUE(et_pp.is(kind::And));
  EXPECT_EQ(et_pp.left(), p);
  EXPECT_EQ(et_pp.right(), p);
  EXPECT_EQ(P("p12q").name(), "p12q");
}

// Enumerates the set obtained by inserting the members in every order given
// by rotating and reversing the list.
void expect_every_insertion_order_enumerates(
    const std::vector<formula>& ascending) {
  // The argument must be strictly ascending and free of duplicates, since the set's size and
  // elements are compared with it directly.
  std::vector<std::vector<formula>> orders;
  std::vector<formula> v = ascending;
  // A list of n members gives 2n orders, and the last rotation restores the ascending list itself.
  // For three members a, b, c these are all six permutations; for four they are only 8 of 24.
  for (std::size_t i = 0; i < v.size(); ++i) {
    std::rotate(v.begin(), v.begin() + 1, v.end());
    orders.push_back(v);
    orders.emplace_back(v.rbegin(), v.rend());
  }
  for (std::size_t k = 0; k < orders.size(); ++k) {
    SCOPED_TRACE("insertion order " + std::to_string(k));
    formula_set s = set_of(orders[k]);
    EXPECT_EQ(s.size(), ascending.size());
    EXPECT_TRUE(s.elements() == ascending);
  }
}

TEST_F(Formula_test, FormulaSetsEnumerateInTheFormulaOrder) {
  const formula p = P("p"), q = P("q"), r = P("r");
  struct Case {
    const char* what;
    std::vector<formula> ascending;
  };
  const Case cases[] = {
      {"digits before letters, prefix first", {p, P("p1"), P("pa"), q}},
      {"one of each kind",
       {p, N(p), formula::conjunction(p, q), formula::disjunction(p, q),
        X({1}, p), G({1}, p), F({1}, p), U({1}, p, q)}},
      {"coalition written 1,2 after coalition 2",
       {N(X({1}, r)), N(X({3}, q)), X({1}, p), X({2}, q), X({1, 2}, r)}},
      {"<<2,1>>Xp, <<2>>Xp, <<1,2>>Xp",
       {X({2, 1}, p), X({2}, p), X({1, 2}, p)}},
      {"empty coalition first", {X({}, p), X({0}, p)}},
      {"eventuality first among untils of one coalition",
       {F({1}, q), U({1}, p, q), U({1}, q, p), F({2}, p)}},
      {"Top first", {T(), p, N(T())}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    expect_every_insertion_order_enumerates(c.ascending);
  }
}

TEST_F(Formula_test, ConjunctsOfOneFormulaInEveryOrder) {
  // All 120 orders of the five conjuncts of
  // <<1>>X p /\ <<2>>Xq /\ <<1,2>>Xr /\ ~<<1>>Xr /\ ~<<3>>Xq.
  const formula p = P("p"), q = P("q"), r = P("r");
  const std::vector<formula> ascending = {N(X({1}, r)), N(X({3}, q)),
                                          X({1}, p), X({2}, q), X({1, 2}, r)};
  // Must start sorted: next_permutation returns false only on wrapping round to the sorted order,
  // so any other start would skip the orders before it.
  std::vector<int> idx = {0, 1, 2, 3, 4};
  int orders = 0;
  do {
    // Each order starts from an empty set, and the result of insert has to be assigned back
    // because insert returns the enlarged set.
    formula_set s;
    for (int i : idx)
      s = s.insert(ascending[static_cast<std::size_t>(i)]);
    ASSERT_TRUE(s.elements() == ascending) << "order number " << orders;
    ++orders;
  } while (std::next_permutation(idx.begin(), idx.end()));
  // Guards the loop itself: 5! = 120, so a shorter run would mean that some orders were never
  // tried.
  EXPECT_EQ(orders, 120);
}

TEST_F(Formula_test, CoalitionsTellContentFromShape) {
  const formula p = P("p");
  // Same members: equal as contents, different as trees, so two formulas.
  EXPECT_TRUE(agent_set::content_equal(written({1, 2}), written({2, 1})));
  EXPECT_NE(agent_set::tree_compare(written({1, 2}), written({2, 1})), 0);
  // The set tells its members apart by shape, so the two spellings of one coalition are both held.
  formula_set both = set_of({X({1, 2}, p), X({2, 1}, p)});
  EXPECT_EQ(both.size(), 2u);
  // A repeated agent disappears: one formula.
  EXPECT_EQ(set_of({X({1, 1}, p), X({1}, p)}).size(), 1u);
  EXPECT_EQ(X({1, 1}, p), X({1}, p));
}

TEST_F(Formula_test, InsertingAHeldFormulaKeepsTheSetTree) {
  const formula p = P("p");
  formula_set s = set_of({U({1}, p, P("q")), X({1, 2}, p), N(p), p});
  // The formula is built afresh, so the set has to recognise it by value.
  formula_set t = s.insert(X({1, 2}, P("p")));
  // Stronger than the tree comparison below: the root itself must be unchanged, not merely a tree
  // of equal shape.
  EXPECT_EQ(t.root(), s.root());
  EXPECT_EQ(formula_set::tree_compare(s, t), 0);
  // A formula equal in content of its coalition but not in shape is new.
  formula_set u = s.insert(X({2, 1}, p));
  // The size of s is read after the insertion, so this also relies on s being left as it was.
  EXPECT_EQ(u.size(), s.size() + 1);
}

} // namespace

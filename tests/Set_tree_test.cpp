// The set tree behind agent sets and formula sets: insertion shapes (siblings
// may differ in height by two), sharing on repeated insertion, and the
// difference between tree comparison and content comparison.

#include "formula/Formula.hpp"
#include "formula/Set_tree.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace vorn::test_support;

using vorn::agent;
using vorn::agent_set;
using vorn::formula;
using vorn::formula_set;

class Set_tree_test : public vorn::test_support::Formula_fixture {};

// "(left,elem,right,height)", "_" for the empty tree.
template <class Node, class Show>
std::string shape(const Node* n, const Show& show) {
  if (!n)
    return "_";
  return "(" + shape(n->left.get(), show) + "," + show(n->elem) + "," +
         shape(n->right.get(), show) + "," + std::to_string(n->height) + ")";
}

std::string shape(const agent_set& s) {
  return shape(s.root(), [](agent a) { return std::to_string(a); });
}

std::string shape(const formula_set& s) {
  return shape(s.root(), [](formula f) { return f.name(); });
}

agent_set inserted(const std::vector<agent>& order) {
  agent_set s;
  for (agent a : order)
    s = s.insert(a);
  return s;
}

// Search order, stored heights and the balance bound, at every node.
template <class Node, class Less>
int check_node(const Node* n, const Less& less, std::vector<std::string>& bad,
               const std::string& path) {
  if (!n)
    return 0;
  int hl = check_node(n->left.get(), less, bad, path + "L");
  int hr = check_node(n->right.get(), less, bad, path + "R");
  if (n->height != 1 + std::max(hl, hr))
    bad.push_back("wrong height at " + path);
  if (hl > hr + 2 || hr > hl + 2)
    bad.push_back("unbalanced at " + path);
  if (n->left && !less(n->left->elem, n->elem))
    bad.push_back("left child not smaller at " + path);
  if (n->right && !less(n->elem, n->right->elem))
    bad.push_back("right child not greater at " + path);
  return n->height;
}

std::vector<std::string> invariant_faults(const agent_set& s) {
  std::vector<std::string> bad;
  check_node(s.root(), [](agent a, agent b) { return a < b; }, bad, "root");
  // Neighbours in the enumeration are strictly ascending, so the whole
  // tree, not only each parent and child, is a search tree.
  std::vector<agent> xs = s.elements();
  for (std::size_t i = 1; i < xs.size(); ++i)
    if (xs[i - 1] >= xs[i])
      bad.push_back("enumeration not ascending at " + std::to_string(i));
  return bad;
}

TEST_F(Set_tree_test, InsertionGivesTheFixedShapes) {
  struct Case {
    std::vector<agent> order; // insertion order
    std::string shape;
  };
  const Case cases[] = {
      {{}, "_"},
      {{1}, "(_,1,_,1)"},
      {{1, 1}, "(_,1,_,1)"},
      {{2, 1}, "((_,1,_,1),2,_,2)"},
      {{1, 2}, "(_,1,(_,2,_,1),2)"},
      {{2, 1, 2, 1}, "((_,1,_,1),2,_,2)"},
      // Height difference two is allowed: no rotation yet.
      {{3, 2, 1}, "(((_,1,_,1),2,_,2),3,_,3)"},
      {{1, 2, 3}, "(_,1,(_,2,(_,3,_,1),2),3)"},
      {{3, 1, 2}, "((_,1,(_,2,_,1),2),3,_,3)"},
      // Difference three: single rotations.
      {{4, 3, 2, 1}, "(((_,1,_,1),2,_,2),3,(_,4,_,1),3)"},
      {{1, 2, 3, 4}, "((_,1,_,1),2,(_,3,(_,4,_,1),2),3)"},
      // Difference three on the inner grandchild: double rotations.
      {{1, 4, 3, 2}, "((_,1,(_,2,_,1),2),3,(_,4,_,1),3)"},
      {{4, 1, 2, 3}, "((_,1,_,1),2,((_,3,_,1),4,_,2),3)"},
      // Root with subtrees of heights 1 and 3, then the rotation at 7.
      {{1, 2, 3, 4, 5}, "((_,1,_,1),2,(_,3,(_,4,(_,5,_,1),2),3),4)"},
      {{1, 2, 3, 4, 5, 6},
       "((_,1,_,1),2,((_,3,_,1),4,(_,5,(_,6,_,1),2),3),4)"},
      {{1, 2, 3, 4, 5, 6, 7},
       "(((_,1,_,1),2,(_,3,_,1),2),4,(_,5,(_,6,(_,7,_,1),2),3),4)"},
  };
  for (const Case& c : cases) {
    std::string order;
    for (agent a : c.order)
      order += std::to_string(a) + " ";
    SCOPED_TRACE("insertion order: " + order);
    agent_set s = inserted(c.order);
    EXPECT_EQ(shape(s), c.shape);
    EXPECT_EQ(s.height(), s.empty() ? 0 : s.root()->height);
    EXPECT_TRUE(invariant_faults(s).empty());
  }
}

TEST_F(Set_tree_test, CoalitionShapesFollowTheWrittenListLastAgentFirst) {
  struct Case {
    std::vector<agent> written;
    std::string shape;
  };
  const Case cases[] = {
      {{1}, "(_,1,_,1)"},
      {{1, 2}, "((_,1,_,1),2,_,2)"},
      {{2, 1}, "(_,1,(_,2,_,1),2)"},
      {{1, 2, 3}, "(((_,1,_,1),2,_,2),3,_,3)"},
      {{3, 2, 1}, "(_,1,(_,2,(_,3,_,1),2),3)"},
      {{1, 2, 3, 4}, "(((_,1,_,1),2,_,2),3,(_,4,_,1),3)"},
      {{1, 1}, "(_,1,_,1)"},
  };
  for (const Case& c : cases) {
    std::string list;
    for (agent a : c.written)
      list += std::to_string(a) + ",";
    SCOPED_TRACE("written: " + list);
    EXPECT_EQ(shape(written(c.written)), c.shape);
  }
}

TEST_F(Set_tree_test, SingletonIsTheTreeThatInsertionIntoEmptyGives) {
  agent_set s = agent_set::singleton(7);
  EXPECT_EQ(shape(s), "(_,7,_,1)");
  EXPECT_EQ(agent_set::tree_compare(s, agent_set().insert(7)), 0);
}

TEST_F(Set_tree_test, ManyInsertionsKeepTheInvariants) {
  // A fixed pseudo-random sequence with repeats; the set must stay a
  // search tree with exact heights and sibling heights at most two apart.
  agent_set s;
  std::vector<bool> member(97, false);
  std::uint32_t x = 12345;
  for (int i = 0; i < 400; ++i) {
    x = x * 1103515245u + 12345u;
    agent a = static_cast<agent>((x >> 8) % 97);
    s = s.insert(a);
    member[static_cast<std::size_t>(a)] = true;
    std::vector<std::string> bad = invariant_faults(s);
    ASSERT_TRUE(bad.empty()) << "after inserting " << a << ": " << bad.front();
  }
  std::vector<agent> expected;
  for (agent a = 0; a < 97; ++a)
    if (member[static_cast<std::size_t>(a)])
      expected.push_back(a);
  EXPECT_EQ(s.elements(), expected);
  EXPECT_EQ(s.size(), expected.size());
  // Ascending insertion is the worst case for the height.
  agent_set asc = inserted([] {
    std::vector<agent> v;
    for (agent a = 0; a < 1000; ++a)
      v.push_back(a);
    return v;
  }());
  EXPECT_TRUE(invariant_faults(asc).empty());
  EXPECT_LE(asc.height(), 25);
}

TEST_F(Set_tree_test, InsertingAMemberReturnsTheSameTree) {
  struct Case {
    std::vector<agent> order;
    agent again;
  };
  const Case cases[] = {
      {{1}, 1}, {{1, 2}, 2}, {{1, 2}, 1}, {{1, 4, 3, 2}, 3},
      {{1, 2, 3, 4, 5, 6, 7}, 7}, {{1, 2, 3, 4, 5, 6, 7}, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("again: " + std::to_string(c.again));
    agent_set s = inserted(c.order);
    std::string before = shape(s);
    agent_set t = s.insert(c.again);
    EXPECT_EQ(t.root(), s.root()); // the very same nodes
    EXPECT_EQ(shape(t), before);
  }

  formula p = P("p"), q = P("q");
  formula_set fs = formula_set().insert(q).insert(p);
  formula_set again = fs.insert(P("p"));
  EXPECT_EQ(again.root(), fs.root());
  EXPECT_EQ(shape(again), "((_,p,_,1),q,_,2)");
}

TEST_F(Set_tree_test, InsertionLeavesTheOldTreeUntouched) {
  agent_set three = inserted({1, 2, 3});
  agent_set four = three.insert(4); // rotates at the root
  EXPECT_EQ(shape(three), "(_,1,(_,2,(_,3,_,1),2),3)");
  EXPECT_EQ(shape(four), "((_,1,_,1),2,(_,3,(_,4,_,1),2),3)");
  EXPECT_FALSE(three.contains(4));
}

// Orders elements from large to small: insertion must follow the set's
// element order, not the natural one.
struct descending {
  int operator()(int a, int b) const { return a > b ? -1 : a < b ? 1 : 0; }
};

TEST_F(Set_tree_test, InsertionFollowsTheElementOrderOfTheSet) {
  using down_set = vorn::set_tree<int, descending>;
  down_set s = down_set().insert(1).insert(2).insert(3).insert(4);
  auto show = [](int v) { return std::to_string(v); };
  EXPECT_EQ(shape(s.root(), show), "(((_,4,_,1),3,_,2),2,(_,1,_,1),3)");
  EXPECT_EQ(s.elements(), (std::vector<int>{4, 3, 2, 1}));
}

TEST_F(Set_tree_test, FormulaSetsAreShapedByTheFormulaOrder) {
  // Names in the formula order: p < p1 < pa < q.
  formula_set s;
  for (const char* name : {"q", "pa", "p1", "p"})
    s = s.insert(P(name));
  EXPECT_EQ(shape(s), "(((_,p,_,1),p1,_,2),pa,(_,q,_,1),3)");
}

// Sign of a three-way result.
int sign(int c) { return (c > 0) - (c < 0); }

TEST_F(Set_tree_test, TreeComparisonLooksAtShapeContentComparisonDoesNot) {
  struct Case {
    const char* what;
    agent_set a, b;
    int tree;    // sign of tree_compare(a, b)
    int content; // sign of content_compare(a, b)
  };
  const agent_set none;
  const Case cases[] = {
      {"both empty", none, none, 0, 0},
      {"empty first", none, written({0}), -1, -1},
      {"one agent: number decides", written({1}), written({2}), -1, -1},
      {"same members, other shape", written({1, 2}), written({2, 1}), 1, 0},
      {"same members, same shape, built apart", written({1, 2}),
       inserted({2, 1, 2}), 0, 0},
      // {2} has an empty left subtree, 1,2 has 1 there: shape first.
      {"2 before 1,2 as trees", written({2}), written({1, 2}), -1, 1},
      {"2,1 before 2 as trees", written({2, 1}), written({2}), -1, -1},
      {"proper prefix first", written({1}), written({2, 1}), -1, -1},
      {"first difference decides", written({1, 3}), written({1, 2}), 1, 1},
      {"first difference before length", written({1, 2, 3}), written({1, 3}),
       1, -1},
      {"three agents by shape", written({1, 2, 3}), written({3, 2, 1}), 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sign(agent_set::tree_compare(c.a, c.b)), c.tree);
    EXPECT_EQ(sign(agent_set::tree_compare(c.b, c.a)), -c.tree);
    EXPECT_EQ(sign(agent_set::content_compare(c.a, c.b)), c.content);
    EXPECT_EQ(sign(agent_set::content_compare(c.b, c.a)), -c.content);
    EXPECT_EQ(agent_set::content_equal(c.a, c.b), c.content == 0);
  }
}

// The order tokens stand for the tree order: comparing two sets' tokens as
// sequences gives the tree comparison, shapes and members alike. Sets of
// every size up to 12 over 16 agents, built in random orders, compared in
// every pair.
TEST_F(Set_tree_test, OrderTokensCompareAsTheTreesDo) {
  std::mt19937 random(20261215);
  std::vector<agent_set> sets{agent_set()};
  for (int n = 0; n < 400; ++n) {
    agent_set s;
    int size = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < size; ++i)
      s = s.insert(static_cast<agent>(random() % 16));
    sets.push_back(s);
  }
  auto tokens = [](const agent_set& s) {
    std::vector<std::uint32_t> t;
    s.write_order_tokens([](agent a) { return static_cast<std::uint32_t>(a); },
                         [&](std::uint32_t x) { t.push_back(x); });
    return t;
  };
  std::vector<std::vector<std::uint32_t>> all;
  for (const agent_set& s : sets)
    all.push_back(tokens(s));
  int disagreements = 0;
  for (std::size_t i = 0; i < sets.size(); ++i)
    for (std::size_t j = 0; j < sets.size(); ++j) {
      int by_tree = sign(agent_set::tree_compare(sets[i], sets[j]));
      int by_tokens = all[i] < all[j] ? -1 : all[j] < all[i] ? 1 : 0;
      if (by_tree != by_tokens && ++disagreements <= 5)
        ADD_FAILURE() << shape(sets[i]) << " vs " << shape(sets[j])
                      << ": tree " << by_tree << ", tokens " << by_tokens;
    }
  EXPECT_EQ(disagreements, 0);
}

TEST_F(Set_tree_test, ContentOperationsOfFormulaSets) {
  formula p = P("p"), q = P("q"),
          r = P("r");
  formula_set pq_one = formula_set().insert(p).insert(q);
  formula_set pq_two = formula_set().insert(q).insert(p);
  EXPECT_NE(formula_set::tree_compare(pq_one, pq_two), 0);
  EXPECT_TRUE(formula_set::content_equal(pq_one, pq_two));

  formula_set pqr = pq_one.insert(r);
  EXPECT_LT(formula_set::content_compare(pq_one, pqr), 0);
  EXPECT_EQ(pqr.elements(), (std::vector<formula>{p, q, r}));
  EXPECT_EQ(pqr.smallest(), p);
  EXPECT_EQ(pqr.remove_min().elements(), (std::vector<formula>{q, r}));
  EXPECT_EQ(formula_set::singleton(r).union_with(pq_two).elements(),
            (std::vector<formula>{p, q, r}));
  EXPECT_TRUE(pq_two.subset_of(pqr));
  EXPECT_FALSE(pqr.subset_of(pq_two));
  EXPECT_TRUE(formula_set().subset_of(pq_one));
  EXPECT_TRUE(pqr.contains(r));
  EXPECT_FALSE(pq_one.contains(r));
  EXPECT_TRUE(pqr.exists([&](formula f) { return f == q; }));
  EXPECT_FALSE(pq_one.exists([&](formula f) { return f == r; }));
  EXPECT_FALSE(formula_set().exists([](formula) { return true; }));
}

} // namespace

// The propositions of a formula and of a formula set: each name once, in
// ascending byte order, from under every operator, and a deep formula read
// without deep recursion.

#include "formula/Propositions.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::test_support;
using namespace vorn::test_support::builders;

using vorn::formula;
using vorn::propositions_of;
using names = std::vector<std::string>;

// Checks propositions_of for single formulas and for sets against lists of names written out in
// order. The result is compared as a vector, so a repeated or misplaced name fails as surely as a
// missing one.
class Propositions : public vorn::test_support::Formula_fixture {};

TEST_F(Propositions, EveryOperatorIsLookedUnder) {
  const formula p = P("p"), q = P("q"), r2 = P("r2"), a = P("a");
  const struct {
    const char* what;
    formula f;
    // Expected in ascending order whatever the order in the formula: r2 and p give p, r2. Top has
    // no name and adds nothing.
    names expected;
  } cases[] = {
      {"top", T(), {}},
      {"a proposition", p, {"p"}},
      {"negation, next", N(X({1}, q)), {"q"}},
      {"always, conjunction", G({1, 2}, formula::conjunction(r2, p)),
       {"p", "r2"}},
      {"until: both sides", U({2}, a, formula::disjunction(q, p)),
       {"a", "p", "q"}},
      {"eventually, repeated names",
       F({}, formula::conjunction(p, N(formula::disjunction(p, q)))),
       {"p", "q"}},
      {"byte order, not length", formula::conjunction(P("p10"), P("p9")),
       {"p10", "p9"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(propositions_of(c.f), c.expected) << c.what;
}

TEST_F(Propositions, SetsJoinTheirMembers) {
  // The name q occurs in two members, once under a next, and is still listed once.
  EXPECT_EQ(propositions_of(set_of({P("q"), N(P("p")), X({1}, P("q"))})),
            (names{"p", "q"}));
  EXPECT_EQ(propositions_of(vorn::formula_set()), names{});
}

TEST_F(Propositions, DeepFormulasNeedNoDeepRecursion) {
  formula f = P("deep");
  // Even rounds add a next and odd rounds a negation, so both operators are passed 100000 times.
  for (int i = 0; i < 200000; ++i)
    f = i % 2 ? N(f) : X({1}, f);
  // "top" is an ordinary proposition here, not the constant; it shows that the other side of the
  // conjunction is read too.
  EXPECT_EQ(propositions_of(formula::conjunction(f, P("top"))),
            (names{"deep", "top"}));
}

} // namespace

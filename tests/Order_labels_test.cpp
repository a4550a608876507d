// The numbers that stand for the formula order within one factory: whatever
// order formulas are made in, and however often a new formula falls between
// two neighbours with no number left between them, comparing numbers gives
// the formula order. Formulas of two factories are compared by walking them,
// which serves as the reference here.

#include "formula/Formula_factory.hpp"
#include "formula/Parser_formula.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using vorn::formula;
using vorn::formula_factory;

int sign(int c) { return (c > 0) - (c < 0); }

// The formulas of the texts, each text read in turn into one factory, so
// that the texts' order is the order in which the formulas are made.
std::vector<formula> read_in_order(const std::vector<std::string>& texts,
                                   formula_factory& factory) {
  std::vector<formula> out;
  for (const std::string& text : texts)
    for (formula f : vorn::parser_formula::parse(text, factory).elements())
      out.push_back(f);
  return out;
}

// Every pair compares within the factory as it does against the same
// formulas read into a reference factory in another order.
void expect_same_order(const std::vector<formula>& made,
                       const std::vector<formula>& reference) {
  ASSERT_EQ(made.size(), reference.size());
  for (std::size_t i = 0; i < made.size(); ++i)
    for (std::size_t j = 0; j < made.size(); ++j) {
      int expected = sign(vorn::compare(made[i], reference[j]));
      if (sign(vorn::compare(made[i], made[j])) != expected) {
        ADD_FAILURE() << "formulas " << i << " and " << j;
        return;
      }
    }
}

TEST(Order_labels, TheOrderDoesNotDependOnTheOrderFormulasAreMadeIn) {
  std::vector<std::string> texts = {
      "p",
      "q /\\ p",
      "~~p \\/ r",
      "<<1,2>>X p",
      "<<2,1>>X p",
      "<<2>>X p",
      "<<>>G (p -> q)",
      "<<1>>p U q",
      "<<1>>F ~q",
      "<<3>>G <<1>>X (p /\\ ~q)",
      "pa",
      "p1",
      "<<0>>F <<0>>F <<0>>F a",
      "~<<1,2,3>>X b",
  };
  formula_factory reference_factory;
  std::vector<formula> reference = read_in_order(texts, reference_factory);

  struct making_order {
    const char* what;
    unsigned shuffle_seed; // 0: the texts in reverse
  };
  for (const making_order& order :
       {making_order{"reversed", 0}, making_order{"shuffled", 1},
        making_order{"shuffled again", 2}}) {
    SCOPED_TRACE(order.what);
    std::vector<std::string> made_texts = texts;
    if (order.shuffle_seed == 0)
      std::reverse(made_texts.begin(), made_texts.end());
    else
      std::shuffle(made_texts.begin(), made_texts.end(),
                   std::mt19937(order.shuffle_seed));
    formula_factory factory;
    read_in_order(made_texts, factory);
    // The same formulas, now found in the factory, in the reference's order.
    std::vector<formula> made = read_in_order(texts, factory);
    expect_same_order(made, reference);
  }
}

TEST(Order_labels, FormulasCrowdingIntoOneGapKeepTheirOrder) {
  // Each name falls between the last one and a fixed neighbour: rising,
  // "pa", "paa", ... just below "q"; falling, "pab", "paab", ... just above
  // "p". Both halve the gap they fall into, so numbers run out again and
  // again and are spread anew.
  struct crowding {
    const char* what;
    std::vector<std::string> names;
  };
  std::vector<std::string> rising = {"p", "q"}, falling = {"p", "q"};
  for (int k = 1; k <= 300; ++k) {
    rising.push_back("p" + std::string(static_cast<std::size_t>(k), 'a'));
    falling.push_back("p" + std::string(static_cast<std::size_t>(k), 'a') +
                      "b");
  }
  std::vector<std::string> interleaved = {"p", "q"};
  for (std::size_t i = 2; i < rising.size(); ++i) {
    interleaved.push_back(rising[i]);
    interleaved.push_back(falling[i]);
  }
  for (const crowding& c :
       {crowding{"rising", rising}, crowding{"falling", falling},
        crowding{"interleaved", interleaved}}) {
    SCOPED_TRACE(c.what);
    formula_factory factory, reference_factory;
    std::vector<formula> made = read_in_order(c.names, factory);
    std::vector<std::string> reversed(c.names.rbegin(), c.names.rend());
    read_in_order(reversed, reference_factory);
    expect_same_order(made, read_in_order(c.names, reference_factory));
  }
}

TEST(Order_labels, ADeepNestIsOrderedByDepth) {
  // <<1>>G^j p comes before <<1>>G^k p exactly when j < k.
  formula_factory factory;
  std::vector<formula> nest{factory.prop("p")};
  for (int k = 1; k <= 3000; ++k)
    nest.push_back(formula::always(vorn::agent_set::singleton(1), nest.back()));
  for (std::size_t j = 0; j < nest.size(); j += 37)
    for (std::size_t k = 0; k < nest.size(); k += 41)
      ASSERT_EQ(sign(vorn::compare(nest[j], nest[k])),
                sign(static_cast<int>(j) - static_cast<int>(k)))
          << j << " against " << k;
}

} // namespace

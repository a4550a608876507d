// The printers: web and line notation of every kind of formula, where
// parentheses go, agent sets and formula sets (whose web text is a vertex
// key).

#include "formula/Formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorn::test_support;

using vorn::agent;
using vorn::agent_set;
using vorn::formula;
using vorn::formula_set;
namespace pretty_printer = vorn::pretty_printer;

// Shared base of the printer tests. Texts go through the parser and the resulting formula through
// the printers, so an expectation here covers both; formulas that cannot be written are built with
// the factories of formula instead.
class Pretty_printer_test : public vorn::test_support::Formula_fixture {
protected:
  // Turns a text into its single formula by parsing it as a set and taking the smallest member.
  // The count is checked with EXPECT because the ASSERT macros return without a value and so fit
  // only void functions. The text is streamed so that a failure names its input.
  formula parse_one(const std::string& text) const {
    formula_set s = parse(text);
    EXPECT_EQ(s.size(), 1u) << text;
    return s.smallest();
  }
};

// Joins n copies of s, giving the empty string for n = 0. The string constructor repeats only a
// single character, so multi-character pieces such as "&not;" need this.
std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// Each text is parsed once, then printed in line and web notation. The expected line text is the
// canonical spelling: blanks and redundant parentheses of the input are gone from it.
TEST_F(Pretty_printer_test, ParsedFormulasInBothNotations) {
  struct Case {
    std::string text;
    std::string line;
    std::string web;
  };
  const Case cases[] = {
      {"p12q", "p12q", "p12q"},
      {"p -> q", "p->q", "p&rarr;q"},
      {"~p \\/ <<1>>Fp", "p-><<1>>Fp", "p&rarr;&#x300a;1&#x300b;&loz;p"},
      {"<<1>>Xp", "<<1>>Xp", "&#x300a;1&#x300b;&#x25EF;p"},
      {"<<>>Xp", "<<>>Xp", "&#x300a;&empty;&#x300b;&#x25EF;p"},
      {"<<1>>Fp", "<<1>>Fp", "&#x300a;1&#x300b;&loz;p"},
      {"<<>>Gp", "<<>>Gp", "&#x300a;&empty;&#x300b;&#x2610;p"},
      {"<<1>>p U q", "<<1>>pUq", "&#x300a;1&#x300b;p&#x0544;q"},
      {"~<<1>>pU~<<2>>qUr", "~<<1>>pU(~<<2>>qUr)",
       "&not;&#x300a;1&#x300b;p&#x0544;(&not;&#x300a;2&#x300b;q&#x0544;r)"},
      {"(p/\\q) /\\ <<1>>G~(p /\\ q)", "p/\\q/\\<<1>>G~(p/\\q)",
       "p&and;q&and;&#x300a;1&#x300b;&#x2610;&not;(p&and;q)"},
      {"~(<<1>>Gp \\/ <<1>>G~p)", "~(<<1>>Gp\\/<<1>>G~p)",
       "&not;(&#x300a;1&#x300b;&#x2610;p&or;&#x300a;1&#x300b;&#x2610;&not;p)"},
      {"<<1>>p /\\ q U r", "<<1>>(p/\\q)Ur",
       "&#x300a;1&#x300b;(p&and;q)&#x0544;r"},
      {"<<1>>p U (q /\\ r)", "<<1>>pU(q/\\r)",
       "&#x300a;1&#x300b;p&#x0544;(q&and;r)"},
      {"<<1>>p U q /\\ r", "<<1>>pUq/\\r", "&#x300a;1&#x300b;p&#x0544;q&and;r"},
      {"<<2,1>>p U q /\\ <<3,2>>Xr", "<<1,2>>pUq/\\<<2,3>>Xr",
       "&#x300a;1,2&#x300b;p&#x0544;q&and;&#x300a;2,3&#x300b;&#x25EF;r"},
      // Nested conjunctions and disjunctions, either grouping.
      {"p /\\ (q /\\ r)", "p/\\q/\\r", "p&and;q&and;r"},
      {"(p \\/ q) \\/ r", "p\\/q\\/r", "p&or;q&or;r"},
      {"p \\/ (q \\/ r)", "p\\/q\\/r", "p&or;q&or;r"},
      // Implications: wrapped on the left of another, not on the right.
      {"(p -> q) -> r", "(p->q)->r", "(p&rarr;q)&rarr;r"},
      {"p -> q -> r", "p->q->r", "p&rarr;q&rarr;r"},
      {"p \\/ q -> r /\\ a", "p\\/q->r/\\a", "p&or;q&rarr;r&and;a"},
      {"~p -> q", "~p->q", "&not;p&rarr;q"},
      {"~p \\/ ~q", "p->~q", "p&rarr;&not;q"},
      {"p \\/ ~q", "p\\/~q", "p&or;&not;q"},
      {"<<1>>F p -> q", "<<1>>Fp->q", "&#x300a;1&#x300b;&loz;p&rarr;q"},
      // Operands of a disjunction and a conjunction.
      {"(p \\/ q) /\\ r", "(p\\/q)/\\r", "(p&or;q)&and;r"},
      {"p /\\ q \\/ r", "p/\\q\\/r", "p&and;q&or;r"},
      {"p \\/ q /\\ r", "p\\/q/\\r", "p&or;q&and;r"},
      {"(p -> q) /\\ r", "(p->q)/\\r", "(p&rarr;q)&and;r"},
      {"(p -> q) \\/ r", "(p->q)\\/r", "(p&rarr;q)&or;r"},
      {"(~p \\/ q) \\/ r", "(p->q)\\/r", "(p&rarr;q)&or;r"},
      {"r \\/ (p -> q)", "r\\/(p->q)", "r&or;(p&rarr;q)"},
      // Operands of a negation, next, always or eventually.
      {"~~p", "~~p", "&not;&not;p"},
      {"~(p -> q)", "~(p->q)", "&not;(p&rarr;q)"},
      {"~(p \\/ q)", "~(p\\/q)", "&not;(p&or;q)"},
      {"~<<1>>Xp", "~<<1>>Xp", "&not;&#x300a;1&#x300b;&#x25EF;p"},
      {"<<1>>X~p", "<<1>>X~p", "&#x300a;1&#x300b;&#x25EF;&not;p"},
      {"<<1>>X(p /\\ q)", "<<1>>X(p/\\q)",
       "&#x300a;1&#x300b;&#x25EF;(p&and;q)"},
      {"<<1>>G<<2>>Fp", "<<1>>G<<2>>Fp",
       "&#x300a;1&#x300b;&#x2610;&#x300a;2&#x300b;&loz;p"},
      {"<<1>>X<<2>>pUq", "<<1>>X<<2>>pUq",
       "&#x300a;1&#x300b;&#x25EF;&#x300a;2&#x300b;p&#x0544;q"},
      {"<<1>>F(p \\/ q)", "<<1>>F(p\\/q)", "&#x300a;1&#x300b;&loz;(p&or;q)"},
      // Operands of an until: all but propositions are wrapped.
      {"<<1>>(~p)U(~q)", "<<1>>(~p)U(~q)",
       "&#x300a;1&#x300b;(&not;p)&#x0544;(&not;q)"},
      {"<<1>>(<<2>>Xp)U(<<3>>Gq)", "<<1>>(<<2>>Xp)U(<<3>>Gq)",
       "&#x300a;1&#x300b;(&#x300a;2&#x300b;&#x25EF;p)&#x0544;(&#x300a;3&#x300b;"
       "&#x2610;q)"},
      {"<<1>>(<<2>>Fp)Uq", "<<1>>(<<2>>Fp)Uq",
       "&#x300a;1&#x300b;(&#x300a;2&#x300b;&loz;p)&#x0544;q"},
      {"<<1>>p U <<2>>Fq", "<<1>>pU(<<2>>Fq)",
       "&#x300a;1&#x300b;p&#x0544;(&#x300a;2&#x300b;&loz;q)"},
      {"<<1>>(p -> q) U r", "<<1>>(p->q)Ur",
       "&#x300a;1&#x300b;(p&rarr;q)&#x0544;r"},
      {"<<1>>(p \\/ q) U r", "<<1>>(p\\/q)Ur",
       "&#x300a;1&#x300b;(p&or;q)&#x0544;r"},
      {"<<1>><<2>>pUqUr", "<<1>>(<<2>>pUq)Ur",
       "&#x300a;1&#x300b;(&#x300a;2&#x300b;p&#x0544;q)&#x0544;r"},
      // Agent lists show members in ascending order, never the shape.
      {"<<3,1,2>>Xp", "<<1,2,3>>Xp", "&#x300a;1,2,3&#x300b;&#x25EF;p"},
      {"<<0,4611686018427387903>>Xp", "<<0,4611686018427387903>>Xp",
       "&#x300a;0,4611686018427387903&#x300b;&#x25EF;p"},
      {"<<1,1,007>>Xp", "<<1,7>>Xp", "&#x300a;1,7&#x300b;&#x25EF;p"},
  };
  for (const Case& c : cases) {
    // Adds the input to each failure message of this round, since all cases share the same check
    // lines.
    SCOPED_TRACE(c.text);
    formula f = parse_one(c.text);
    // The line text is asked for before and after the web text. The second answer would differ if
    // printing in one notation disturbed what the formula yields in the other.
    EXPECT_EQ(pretty_printer::string_of_formula_line(f), c.line);
    EXPECT_EQ(pretty_printer::string_of_formula(f), c.web);
    // The two notations are kept apart on the same formula.
    EXPECT_EQ(pretty_printer::string_of_formula_line(f), c.line);
    // The line text reads back to a formula with the same text.
    EXPECT_EQ(pretty_printer::string_of_formula_line(parse_one(c.line)),
              c.line);
  }
}

// Formulas with Top are assembled by the factories rather than parsed, so there is no reading back
// of the line text as in the test above.
TEST_F(Pretty_printer_test, FormulasHoldingTop) {
  // Top cannot be written; it comes from the construction phase.
  const formula top = T(), p = P("p"), q = P("q");
  struct Case {
    const char* what;
    formula f;
    std::string line;
    std::string web;
  };
  // The rules for ordinary operands hold for Top as well. A disjunction of ~T and p becomes
  // "T->p", and Top stands bare beside an until, as a proposition does, while ~T is wrapped:
  // "<<1>>(~T)Up".
  const Case cases[] = {
      {"Top", top, "T", "&#x22A4"},
      {"next Top", formula::next(written({1}), top), "<<1>>XT",
       "&#x300a;1&#x300b;&#x25EF;&#x22A4"},
      {"negated Top", formula::neg(top), "~T", "&not;&#x22A4"},
      {"Top in a conjunction", formula::conjunction(top, p), "T/\\p",
       "&#x22A4&and;p"},
      {"implication from Top", formula::disjunction(formula::neg(top), p), "T->p",
       "&#x22A4&rarr;p"},
      {"Top as second operand of until", formula::until(written({1}), p, top),
       "<<1>>pUT", "&#x300a;1&#x300b;p&#x0544;&#x22A4"},
      {"eventually Top", formula::eventually(written({}), top), "<<>>FT",
       "&#x300a;&empty;&#x300b;&loz;&#x22A4"},
      {"until from a negated Top is no eventuality",
       formula::until(written({1}), formula::neg(top), p), "<<1>>(~T)Up",
       "&#x300a;1&#x300b;(&not;&#x22A4)&#x0544;p"},
      {"eventuality as until operand",
       formula::until(written({2}), formula::eventually(written({1}), p), q),
       "<<2>>(<<1>>Fp)Uq",
       "&#x300a;2&#x300b;(&#x300a;1&#x300b;&loz;p)&#x0544;q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pretty_printer::string_of_formula_line(c.f), c.line);
    EXPECT_EQ(pretty_printer::string_of_formula(c.f), c.web);
  }
}

// Stronger than comparing texts: the formula is printed, the output parsed, and the two values
// compared with ==. A lost pair of parentheses that changes the meaning would show up here as a
// different formula.
TEST_F(Pretty_printer_test, LineTextReadsBackAsTheSameFormula) {
  // Exact up to the grouping of nested conjunctions and disjunctions and the
  // shape of coalitions; none of these texts has either.
  const char* const texts[] = {
      "p",
      "~~p",
      "(p -> q) -> r",
      "p -> q -> r",
      "(p \\/ q) /\\ (r -> p)",
      "<<1>>(~<<1,2>>Gp) U q",
      "~<<1>>pU~<<2>>qUr",
      "<<1>><<2>>pUqUr",
      "<<>>G<<>>p U q",
      "<<1,2,3>>G<<2,3,4>>G(p/\\q) /\\ ~<<4>>X~p",
      "<<1>>(p -> q) U <<2>>F(r \\/ p)",
      "~p \\/ <<1>>Fp",
      "~(<<1>>Gp /\\ <<1>>G~p)",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    formula f = parse_one(text);
    // The printed text, not the original one, is parsed here, so the comparison tests the
    // printer's choice of parentheses.
    formula again = parse_one(pretty_printer::string_of_formula_line(f));
    EXPECT_TRUE(again == f)
        << "read back as " << pretty_printer::string_of_formula_line(again);
  }
  // The two exceptions: the text is the same, the value is not.
  struct Pair {
    const char* text;
    const char* line;
  };
  const Pair pairs[] = {{"p /\\ (q /\\ r)", "p/\\q/\\r"},
                        {"p \\/ (q \\/ r)", "p\\/q\\/r"},
                        {"<<2,1>>Xp", "<<1,2>>Xp"}};
  for (const Pair& c : pairs) {
    SCOPED_TRACE(c.text);
    formula f = parse_one(c.text);
    EXPECT_EQ(pretty_printer::string_of_formula_line(f), c.line);
    // Pins the loss itself: if the two values became equal, the pair would no longer be an
    // exception and would belong in the list above.
    EXPECT_FALSE(parse_one(c.line) == f);
  }
}

// Agent sets are printed here as the coalition of a next formula, so the expected text is the
// set's own text between fixed brackets.
TEST_F(Pretty_printer_test, AgentSets) {
  struct Case {
    std::vector<agent> written;
    std::string line;
    std::string web;
  };
  // Members are ordered as numbers, not as text: 10, 9, 100 gives "9,10,100", where a text order
  // would put 9 last. The empty set leaves nothing between the brackets in line notation but shows
  // "&empty;" on the web.
  const Case cases[] = {
      {{}, "", "&empty;"},
      {{0}, "0", "0"},
      {{1, 2}, "1,2", "1,2"},
      {{2, 1}, "1,2", "1,2"},
      {{3, 1, 2}, "1,2,3", "1,2,3"},
      {{10, 9, 100}, "9,10,100", "9,10,100"},
      {{4611686018427387903LL, 5}, "5,4611686018427387903",
       "5,4611686018427387903"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The list is handed over in the order given, so {2, 1} and {1, 2} make trees of different
    // shape that must still print alike.
    const formula f = formula::next(written(c.written), P("p"));
    EXPECT_EQ(pretty_printer::string_of_formula_line(f),
              "<<" + c.line + ">>Xp");
    EXPECT_EQ(pretty_printer::string_of_formula(f),
              "&#x300a;" + c.web + "&#x300b;&#x25EF;p");
  }
}

// A set is printed by walking its members in formula order and putting " ; " between them. The
// order in which they were written has no influence, and a repeated member appears once.
TEST_F(Pretty_printer_test, FormulaSetsInFormulaOrderJoinedBySemicolons) {
  struct Case {
    std::string text;
    std::string line;
    std::string web;
  };
  // Members sort by their outermost connective before their content, so "p/\q" comes before
  // "<<1>>Xp". In the last case "<<1>>pUq/\r" precedes "<<1>>pU(q/\r)" because the first is a
  // conjunction and the second an until. The coalitions "<<1,2>>" and "<<2,1>>" are distinct
  // members with equal texts, so that text is printed twice.
  const Case cases[] = {
      {"p ; q", "p ; q", "p ; q"},
      {"q ; p ; q", "p ; q", "p ; q"},
      {"q ; <<1>>Xp ; ~p ; p", "p ; q ; ~p ; <<1>>Xp",
       "p ; q ; &not;p ; &#x300a;1&#x300b;&#x25EF;p"},
      {"<<1>>pUq ; <<1>>Xp ; ~p ; p ; <<1>>Gp ; p/\\q ; p\\/q ; <<1>>Fp",
       "p ; ~p ; p/\\q ; p\\/q ; <<1>>Xp ; <<1>>Gp ; <<1>>Fp ; <<1>>pUq",
       "p ; &not;p ; p&and;q ; p&or;q ; &#x300a;1&#x300b;&#x25EF;p ; "
       "&#x300a;1&#x300b;&#x2610;p ; &#x300a;1&#x300b;&loz;p ; "
       "&#x300a;1&#x300b;p&#x0544;q"},
      // Two members, one text.
      {"<<1,2>>Xp ; <<2,1>>Xp", "<<1,2>>Xp ; <<1,2>>Xp",
       "&#x300a;1,2&#x300b;&#x25EF;p ; &#x300a;1,2&#x300b;&#x25EF;p"},
      {"<<1>>p U q /\\ r ; <<1>>p U (q /\\ r)", "<<1>>pUq/\\r ; <<1>>pU(q/\\r)",
       "&#x300a;1&#x300b;p&#x0544;q&and;r ; &#x300a;1&#x300b;p&#x0544;(q&and;r)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    formula_set s = parse(c.text);
    EXPECT_EQ(pretty_printer::string_of_formulae_line(s), c.line);
    EXPECT_EQ(pretty_printer::string_of_formulae(s), c.web);
  }
  // The empty set of formulas gives an empty text in both notations, unlike the empty agent set,
  // which has a sign of its own on the web.
  EXPECT_EQ(pretty_printer::string_of_formulae(formula_set()), "");
  EXPECT_EQ(pretty_printer::string_of_formulae_line(formula_set()), "");
}

// Different sets may have the same text, so code that uses the text as a key treats them as one
// vertex. These cases fix which differences are merged that way: the grouping of nested
// connectives and the shape of coalitions.
TEST_F(Pretty_printer_test, SetsDifferingOnlyInShapeOrGroupingShareTheirKey) {
  struct Case {
    std::string a, b;
  };
  const Case cases[] = {
      {"<<1,2>>Xp", "<<2,1>>Xp"},
      {"(p /\\ q) /\\ r", "p /\\ (q /\\ r)"},
      {"(p \\/ q) \\/ r ; <<1,2,3>>Gp", "p \\/ (q \\/ r) ; <<3,2,1>>Gp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + "  vs  " + c.b);
    formula_set sa = parse(c.a);
    formula_set sb = parse(c.b);
    // Establishes that the sets really differ by content. Without this the equal texts below would
    // prove nothing, so a failure ends the test.
    ASSERT_FALSE(formula_set::content_equal(sa, sb)); // different values
    EXPECT_EQ(pretty_printer::string_of_formulae(sa),
              pretty_printer::string_of_formulae(sb));
    EXPECT_EQ(pretty_printer::string_of_formulae_line(sa),
              pretty_printer::string_of_formulae_line(sb));
  }
}

// Builds two chains 3000 levels deep through the factories, without the parser, and compares their
// whole texts.
TEST_F(Pretty_printer_test, DeeplyNestedFormulasPrint) {
  // Every subformula keeps its own text, so the cost grows with the square
  // of the depth; a few thousand levels are enough to show that the
  // printers do not give up on deep formulas.
  const std::size_t depth = 3000;
  formula negs = P("p");
  formula nexts = P("q");
  // Works from the inside out: each round makes the previous formula the operand of a new one. For
  // the negations the line texts of all levels have lengths 1 to 3001, about 4.5 million
  // characters together, which is why depth should be raised with care.
  for (std::size_t i = 0; i < depth; ++i) {
    negs = formula::neg(negs);
    nexts = formula::next(written({1}), nexts);
  }
  // The expected text is depth signs followed by the innermost proposition, so one level lost or
  // doubled changes the result.
  EXPECT_EQ(pretty_printer::string_of_formula_line(negs),
            std::string(depth, '~') + "p");
  EXPECT_EQ(pretty_printer::string_of_formula(negs),
            repeat("&not;", depth) + "p");
  EXPECT_EQ(pretty_printer::string_of_formula_line(nexts),
            repeat("<<1>>X", depth) + "q");
}

} // namespace

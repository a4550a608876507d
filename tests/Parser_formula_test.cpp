// The tokenizer and the grammar of formula texts: the values built, binding
// and grouping, the three failures and which one the first offending spot of
// a text decides, and the nesting limit.

#include "formula/Formula.hpp"
#include "formula/Lexer_formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <stdexcept>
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
namespace lexer_formula = vorn::lexer_formula;
namespace parser_formula = vorn::parser_formula;
using lexer_formula::token_kind;

// parse_one and parse_conjuncts put a text through the two entry points of the parser. The tests
// compare what comes back with formulas built by hand from P, N, X, G, F and U and the helpers
// below.
class Parser_formula_test : public vorn::test_support::Formula_fixture {
protected:
  // The one formula of a text that must parse.
  formula parse_one(const std::string& text) const {
    // parse gives a set because a text may list several formulas separated by semicolons. Equal
    // members collapse, so "p;p" would pass the size check as well.
    formula_set s = parse(text);
    EXPECT_EQ(s.size(), 1u) << text;
    return s.smallest();
  }
  std::vector<parser_formula::conjunct>
  parse_conjuncts(const std::string& text) const {
    return parser_formula::parse_conjuncts(text, *formulas);
  }
};

// Argument order and grouping matter: Et(Et(p, q), r) and Et(p, Et(q, r)) are different formulas,
// so an expected value has to be built just as the parser groups the text.
formula Et(formula a, formula b) { return formula::conjunction(a, b); }
formula Ou(formula a, formula b) { return formula::disjunction(a, b); }
// An implication has no node of its own. "p -> q" must come out equal to "~p \/ q", so the
// expected value is that disjunction.
formula Imp(formula a, formula b) {
  return formula::disjunction(formula::neg(a), b);
}

// "(left,elem,right,height)", "_" for the empty tree.
std::string shape(const agent_set::node* n) {
  // A null pointer is the empty tree and ends the recursion. A single agent 1 has two empty sides
  // and height 1, which gives "(_,1,_,1)".
  if (!n)
    return "_";
  return "(" + shape(n->left.get()) + "," + std::to_string(n->elem) + "," +
         shape(n->right.get()) + "," + std::to_string(n->height) + ")";
}

// What became of one text. Each kind of failure has its own value so that a test can tell a wrong
// failure from the right one, and other keeps an unexpected exception apart from the four expected
// ones.
enum class outcome { ok, lexing, syntax, out_of_range, nesting, other };

// Tests compare these names and not the enum values, so that a failed check prints words.
const char* name_of(outcome o) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when outcome grows.
  switch (o) {
  case outcome::ok: return "ok";
  case outcome::lexing: return "lexing error";
  case outcome::syntax: return "syntax error";
  case outcome::out_of_range: return "out of range";
  case outcome::nesting: return "nesting limit";
  case outcome::other: return "other failure";
  }
  // Reached just for a value that is none of the enumerators; without it control could run off the
  // end of the function.
  return "?";
}

// Turns the way a parse ends into a value. The factory is local, so each text starts from a new
// one and shares nothing with the fixture or with an earlier text.
outcome parse_outcome(const std::string& text) {
  vorn::formula_factory formulas;
  try {
    parser_formula::parse(text, formulas);
    return outcome::ok;
  } catch (const lexer_formula::Error&) {
    return outcome::lexing;
  } catch (const parser_formula::Syntax_error&) {
    return outcome::syntax;
  } catch (const parser_formula::Nesting_limit&) {
    return outcome::nesting;
  } catch (const std::out_of_range&) {
    // Handlers are tried in order, so this one gets an out_of_range that is none of the three
    // parser and lexer types above. Agent numbers that are too large end up here.
    return outcome::out_of_range;
  } catch (...) {
    return outcome::other;
  }
}

// Kinds and values of all tokens of a text, as one readable line.
std::string tokens_of(const std::string& text) {
  // Indexed by the numeric value of token_kind, so the order here must match the order of the
  // enumerators. A kind added in the middle of the enum shifts the names after it unless it is
  // added here too.
  static const char* const names[] = {
      "AGENT",      "PROP",   "NEG",    "AND",    "OR",    "IMPLIES",
      "EVENTUALLY", "ALWAYS", "NEXT",   "UNTIL",  "COMMA", "SEMICOLON",
      "LPAR",       "RPAR",   "LANGLE", "RANGLE", "EOF"};
  std::string out;
  // token_at moves pos past the token it returns, so passing the same variable again reads the
  // next token.
  std::size_t pos = 0;
  // Bounds the loop in case pos stops advancing. After 100 tokens without the end of the text the
  // result ends in "...", which matches no expected line, so the test fails instead of hanging.
  for (int guard = 0; guard < 100; ++guard) {
    lexer_formula::token t = lexer_formula::token_at(text, pos);
    out += names[static_cast<int>(t.kind)];
    if (t.kind == token_kind::AGENT)
      out += ":" + std::to_string(t.number);
    if (t.kind == token_kind::PROP)
      out += ":" + std::string(t.name);
    if (t.kind == token_kind::END_OF_TEXT)
      return out;
    // The end of the text returns before this line, so the result has blanks between tokens and
    // none at the end.
    out += " ";
  }
  return out + "...";
}

// A lower-case letter starts a name that goes on through lower-case letters and digits, so "p12q"
// is one token, while "12p" starts as a number and splits in two. Capitals end a name: "pUq" is
// three tokens. In "<<>>>>" the brackets are taken in pairs, leaving a second RANGLE.
TEST_F(Parser_formula_test, TokenizerCutsTheLongestTokens) {
  struct Case {
    std::string text;
    std::string tokens;
  };
  const Case cases[] = {
      {"", "EOF"},
      {" \t\n", "EOF"},
      {"p12q", "PROP:p12q EOF"},
      {"12p", "AGENT:12 PROP:p EOF"},
      {"007", "AGENT:7 EOF"},
      {"4611686018427387903", "AGENT:4611686018427387903 EOF"},
      {"~/\\\\/->", "NEG AND OR IMPLIES EOF"},
      {"FGUX", "EVENTUALLY ALWAYS UNTIL NEXT EOF"},
      {",;()<<>>", "COMMA SEMICOLON LPAR RPAR LANGLE RANGLE EOF"},
      {"<< 1 ,\t2 >>\nXp",
       "LANGLE AGENT:1 COMMA AGENT:2 RANGLE NEXT PROP:p EOF"},
      {"pUq", "PROP:p UNTIL PROP:q EOF"},
      {"aXb", "PROP:a NEXT PROP:b EOF"},
      {"<<>>>>", "LANGLE RANGLE RANGLE EOF"},
  };
  for (const Case& c : cases) {
    // Adds the text to the message of a check that fails in this pass of the loop, since the line
    // number alone would not tell the cases apart.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(tokens_of(c.text), c.tokens);
  }
}

// Covers capitals that are no operator, halves of two-character tokens and bytes outside the
// alphabet. A blank may not split a token, so "- >" fails at once, and a carriage return is no
// blank, so "p\r" fails after p.
TEST_F(Parser_formula_test, TokenizerFailsWhereNoTokenStarts) {
  struct Case {
    std::string text;
    std::size_t good; // tokens read before the failure
  };
  const Case cases[] = {
      {"T", 0},   {"A", 0},    {"$", 0},       {"p\r", 1}, {"p -", 1},
      {"<", 0},   {"< <", 0},  {">", 0},       {"/", 0},   {"p / \\", 1},
      {"\\", 0},  {"- >", 0},  {"<<<", 1},     {"p&q", 1}, {"\xc3\xa9", 0},
      {"\x01", 0}, {"P", 0},   {"p\x7f", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::size_t pos = 0;
    // Called for its effect on pos; the token is dropped. An exception here is outside
    // EXPECT_THROW and fails the test, so a text that breaks too early is noticed too.
    for (std::size_t i = 0; i < c.good; ++i)
      lexer_formula::token_at(c.text, pos);
    // For "p -" the loop has taken p, and this call meets a "-" with no ">" after it.
    EXPECT_THROW(lexer_formula::token_at(c.text, pos), lexer_formula::Error);
  }
}

TEST_F(Parser_formula_test, ParsedExamplesGiveTheirFormulas) {
  const formula p = P("p"), q = P("q"), r = P("r"), a = P("a"), b = P("b"),
                c = P("c");
  struct Case {
    std::string text;
    formula expected;
  };
  const Case cases[] = {
      {"~p /\\ q", Et(N(p), q)},
      {"<<1>>X p /\\ q", Et(X({1}, p), q)},
      {"<<1>>p U q /\\ r", Et(U({1}, p, q), r)},
      {"<<1>>p /\\ q U r", U({1}, Et(p, q), r)},
      {"<<1>>a -> b U c", U({1}, Ou(N(a), b), c)},
      {"p /\\ q \\/ r", Ou(Et(p, q), r)},
      {"p \\/ q -> r", Ou(N(Ou(p, q)), r)},
      {"p -> q -> r", Ou(N(p), Ou(N(q), r))},
      {"~<<1>>pU~<<2>>qUr", N(U({1}, p, N(U({2}, q, r))))},
      {"<<>>G<<>>p U q", G({}, U({}, p, q))},
      {"<<1>>(~<<1,2>>Gp) U q", U({1}, N(G({1, 2}, p)), q)},
      {"<<2>><<1>>Xp U q", U({2}, X({1}, p), q)},
      {"<<1>>p U <<2>>q U r", U({1}, p, U({2}, q, r))},
      // Grouping and binding beyond the examples.
      {"p /\\ q /\\ r", Et(Et(p, q), r)},
      {"p \\/ q \\/ r", Ou(Ou(p, q), r)},
      {"p /\\ (q /\\ r)", Et(p, Et(q, r))},
      {"p -> q /\\ r", Imp(p, Et(q, r))},
      {"p /\\ q -> r \\/ a", Imp(Et(p, q), Ou(r, a))},
      {"(p -> q) -> r", Imp(Imp(p, q), r)},
      {"p \\/ q /\\ r", Ou(p, Et(q, r))},
      {"~p \\/ q", Ou(N(p), q)},
      {"~(p /\\ q)", N(Et(p, q))},
      {"~~p", N(N(p))},
      {"((p))", p},
      {"pq", P("pq")},
      {"p12q", P("p12q")},
      {"<<>>Xp", X({}, p)},
      {"<<1>>G~p \\/ q", Ou(G({1}, N(p)), q)},
      {"<<1>>F p -> q", Imp(F({1}, p), q)},
      {"<<1>>X<<2>>Gp", X({1}, G({2}, p))},
      {"<<1>><<2>>pUqUr", U({1}, U({2}, p, q), r)},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.text);
    formula got = parse_one(cs.text);
    // EXPECT_TRUE would report just a false comparison, so the parsed formula is printed with it.
    EXPECT_TRUE(got == cs.expected)
        << "got " << vorn::pretty_printer::string_of_formula_line(got);
  }
}

TEST_F(Parser_formula_test, CoalitionsKeepTheWrittenOrderInTheirShape) {
  struct Case {
    std::string text;
    std::string shape;
  };
  // The shapes are those of inserting the agents from the last written to the first. For <<1,2>>
  // agent 2 becomes the root and 1 goes to its left. <<1,2,3>> stays a left chain, with side
  // heights 2 and 0 at the root. A fourth agent would make them 3 and 0, so the tree is rotated
  // and 3 becomes the root. A repeated agent changes nothing.
  const Case cases[] = {
      {"<<>>Xp", "_"},
      {"<<1>>Xp", "(_,1,_,1)"},
      {"<<1,2>>Xp", "((_,1,_,1),2,_,2)"},
      {"<<2,1>>Gp", "(_,1,(_,2,_,1),2)"},
      {"<<1,2,3>>Fp", "(((_,1,_,1),2,_,2),3,_,3)"},
      {"<<3,2,1>>pUq", "(_,1,(_,2,(_,3,_,1),2),3)"},
      {"<<1,2,3,4>>Xp", "(((_,1,_,1),2,_,2),3,(_,4,_,1),3)"},
      {"<<1,1>>Xp", "(_,1,_,1)"},
      {"<<007>>Xp", "(_,7,_,1)"},
      {"<< 1 , 2 >> X p", "((_,1,_,1),2,_,2)"},
      {"<<4611686018427387903>>Xp", "(_,4611686018427387903,_,1)"},
      {"<<0004611686018427387903>>Xp", "(_,4611686018427387903,_,1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    formula f = parse_one(c.text);
    // The tree is compared and not the list of agents, because <<1,2>> and <<2,1>> have the same
    // agents in different trees.
    EXPECT_EQ(shape(f.coalition().root()), c.shape);
  }
}

TEST_F(Parser_formula_test, EqualAndDifferentTexts) {
  struct Case {
    std::string a, b;
    bool same;
  };
  // Equality looks at structure, down to the tree of a coalition: <<2,1>> and <<1,2>> name the
  // same agents and still give different formulas. Blanks, leading zeros and a repeated agent
  // leave no trace, so those pairs are equal.
  const Case cases[] = {
      {"<<1,1>>Xp", "<<1>>Xp", true},
      {"<<007>>Xp", "<<7>>Xp", true},
      {"<<2,1>>Xp", "<<1,2>>Xp", false},
      {"<< 1 , 2 >> X p", "<<1,2>>Xp", true},
      {"p\t/\\\nq", "p/\\q", true},
      {"p -> q", "~p \\/ q", true},
      {"<<1>>Fp", "<<1>>Fp", true},
      {"(p /\\ q) /\\ r", "p /\\ (q /\\ r)", false},
      {"<<1>>p U (q /\\ r)", "<<1>>p U q /\\ r", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a + "  vs  " + c.b);
    EXPECT_EQ(parse_one(c.a) == parse_one(c.b), c.same);
  }
}

TEST_F(Parser_formula_test, FormulaListsBecomeSets) {
  const formula p = P("p"), q = P("q"), r = P("r");
  struct Case {
    std::string text;
    std::vector<formula> members;
    std::string set_shape; // by proposition names
  };
  // Members are listed in ascending order, whatever the order in the text. In "p ; q ; p" the last
  // p goes in first and becomes the root, q goes to its right, and the first p is already there.
  const Case cases[] = {
      {"p ; q ; p", {p, q}, "(_,p,(_,q,_,1),2)"},
      {"p;q", {p, q}, "((_,p,_,1),q,_,2)"},
      {"q;p", {p, q}, "(_,p,(_,q,_,1),2)"},
      // Inserted from the last formula to the first.
      {"p ; q ; r", {p, q, r}, "(((_,p,_,1),q,_,2),r,_,3)"},
      {"r ; q ; p", {p, q, r}, "(_,p,(_,q,(_,r,_,1),2),3)"},
      {"p;p;p", {p}, "(_,p,_,1)"},
  };
  // A lambda cannot name itself inside its own initializer, so it gets itself as the argument
  // self. It reads elem.name(), which suits these lists because their members are all
  // propositions.
  auto set_shape = [](auto&& self, const formula_set::node* n) -> std::string {
    if (!n)
      return "_";
    return "(" + self(self, n->left.get()) + "," + n->elem.name() + "," +
           self(self, n->right.get()) + "," + std::to_string(n->height) + ")";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    formula_set s = parse(c.text);
    EXPECT_TRUE(s.elements() == c.members);
    EXPECT_EQ(set_shape(set_shape, s.root()), c.set_shape);
  }
}

TEST_F(Parser_formula_test, FailuresAreToldApart) {
  struct Case {
    std::string text;
    outcome expected;
  };
  // X, G, F and U need a coalition in front, which is why "Xp" and "p U q" are syntax errors
  // although their tokens are good. Among the large numbers, 18446744073709551616 is 2^64: a
  // 64-bit count that wrapped around would read it as agent 0, which is accepted, so the case
  // shows that overflow is detected while the digits are read.
  const Case cases[] = {
      // Syntax errors.
      {"", outcome::syntax},
      {"   \t\n ", outcome::syntax},
      {"p;", outcome::syntax},
      {"p;;q", outcome::syntax},
      {";p", outcome::syntax},
      {"->", outcome::syntax},
      {"~", outcome::syntax},
      {"p /\\", outcome::syntax},
      {"p \\/", outcome::syntax},
      {"p ->", outcome::syntax},
      {"Xp", outcome::syntax},
      {"Gp", outcome::syntax},
      {"Fp", outcome::syntax},
      {"p U q", outcome::syntax},
      {"<<>>", outcome::syntax},
      {"<<1>>", outcome::syntax},
      {"<<1,>>Xp", outcome::syntax},
      {"<<,1>>Xp", outcome::syntax},
      {"<<a>>Xp", outcome::syntax},
      {"<<1 2>>Xp", outcome::syntax},
      {"<<1>>Xp U q", outcome::syntax},
      {"<<1>>Fp U q", outcome::syntax},
      {"<<1>>Gp U q", outcome::syntax},
      {"<<1>>pUqUr", outcome::syntax},
      {"<<1>>p", outcome::syntax},
      {"<<1>>p U", outcome::syntax},
      {"<<1>>U q", outcome::syntax},
      {"<<1>>)p U q", outcome::syntax},
      {"p q", outcome::syntax},
      {"12p", outcome::syntax},
      {"1", outcome::syntax},
      {"(p", outcome::syntax},
      {"p)", outcome::syntax},
      {"()", outcome::syntax},
      {"~X p", outcome::syntax},
      {"p ~ q", outcome::syntax},
      // Lexing errors.
      {"T", outcome::lexing},
      {"A", outcome::lexing},
      {"$", outcome::lexing},
      {"< <1>>Xp", outcome::lexing},
      {"p - > q", outcome::lexing},
      {"p / \\ q", outcome::lexing},
      {"p \\ / q", outcome::lexing},
      {"<<<1>>Xp", outcome::lexing},
      {"<<1>>>Xp", outcome::lexing},
      {"p->>q", outcome::lexing},
      {"p\r", outcome::lexing},
      {"p\r\n", outcome::lexing},
      {"p /\\\rq", outcome::lexing},
      {"<<1>>Xp /\\ P", outcome::lexing},
      {"caf\xc3\xa9", outcome::lexing},
      // Agent numbers above 2^62 - 1.
      {"<<4611686018427387904>>Xp", outcome::out_of_range},
      {"<<9223372036854775807>>Xp", outcome::out_of_range},
      {"<<18446744073709551616>>Xp", outcome::out_of_range},
      {"<<1,99999999999999999999999999>>Xp", outcome::out_of_range},
      // Accepted.
      {"<<4611686018427387903>>Xp", outcome::ok},
      {"<<0,4611686018427387903>>Xp", outcome::ok},
      {"p\t/\\\nq", outcome::ok},
      {"p ; q", outcome::ok},
      {"\n p \n", outcome::ok},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(name_of(parse_outcome(c.text)), name_of(c.expected));
  }
}

// A failure tells where reading stopped: where the token starts that could
// not be read or that the grammar did not expect, the text's size when the
// text ended too early. Blanks before that token are not part of it.
TEST_F(Parser_formula_test, FailuresTellWhereReadingStopped) {
  struct Case {
    std::string text;
    outcome expected;
    // A byte offset from the start of the text, counted from 0.
    std::size_t position;
  };
  const Case cases[] = {
      {"", outcome::syntax, 0},
      {"  \t", outcome::syntax, 3},
      {"<<1>>X", outcome::syntax, 6},
      {"p /\\  ", outcome::syntax, 6},
      {"p q", outcome::syntax, 2},
      {"p ; ; q", outcome::syntax, 4},
      {"<<1,>>Xp", outcome::syntax, 4},
      {"<<1 2>>Xp", outcome::syntax, 4},
      {"<<a>>Xp", outcome::syntax, 2},
      {"<<1>>p", outcome::syntax, 6},
      {"<<1>>)p U q", outcome::syntax, 5},
      {"(p /\\ q", outcome::syntax, 7},
      {"p)", outcome::syntax, 1},
      {"~X p", outcome::syntax, 1},
      {"<<1>>Xp U q", outcome::syntax, 8},
      {"$", outcome::lexing, 0},
      {"p /\\ P", outcome::lexing, 5},
      {"p - > q", outcome::lexing, 2},
      {"p /\\\nq  $", outcome::lexing, 8},
      {"caf\xc3\xa9", outcome::lexing, 3},
      {"p\r", outcome::lexing, 1},
      {"<<1>>>Xp", outcome::lexing, 5},
      {"p -", outcome::lexing, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Stays empty when the text parses, so an accepted text cannot pass for a failure at offset 0.
    std::optional<std::size_t> position;
    outcome got = outcome::ok;
    // Just the two failures whose position is checked are caught. Another exception leaves the
    // test body and fails the test.
    try {
      parse(c.text);
    } catch (const lexer_formula::Error& e) {
      got = outcome::lexing;
      position = e.position;
    } catch (const parser_formula::Syntax_error& e) {
      got = outcome::syntax;
      position = e.position;
    }
    EXPECT_STREQ(name_of(got), name_of(c.expected));
    EXPECT_EQ(position, c.position);
  }
}

TEST_F(Parser_formula_test, FirstOffendingSpotDecidesTheFailure) {
  // Tokens are read only as the grammar asks for them, so whatever comes
  // first in the text is reported.
  struct Case {
    std::string text;
    outcome expected;
  };
  // One more than the largest agent number accepted. In the table below std::string wraps the
  // first literal because two character pointers cannot be added.
  const char* huge = "4611686018427387904";
  // In "p q $" the q is refused before "$" is read, so the result is a syntax error. In "p $ q"
  // the parser has to read on after p to see whether the formula continues, and meets "$" there.
  // "<<1>>X$" with a huge number behind it fails at "$", and the number is not reached.
  const Case cases[] = {
      {"p $ q", outcome::lexing},
      {"p q $", outcome::syntax},
      {"p ) $", outcome::syntax},
      {"(p $", outcome::lexing},
      {"p U $", outcome::syntax},
      {"Xp $", outcome::syntax},
      {"$ Xp", outcome::lexing},
      {"p ;; T", outcome::syntax},
      {std::string("p q <<") + huge + ">>Xp", outcome::syntax},
      {std::string("p $ <<") + huge + ">>Xp", outcome::lexing},
      {std::string("<<") + huge + ">>X$", outcome::out_of_range},
      {std::string("<<") + huge + ">> q", outcome::out_of_range},
      {std::string("<<1>>X$ <<") + huge + ">>", outcome::lexing},
      // A number where the grammar wants no number: the tokenizer fails
      // while reading it, before the grammar can refuse it.
      {std::string("p ") + huge, outcome::out_of_range},
      {"p 4611686018427387903", outcome::syntax},
      {"<<1,>>Xp $", outcome::syntax},
      {"<<1>>Xp U $", outcome::syntax},
      {"p\r q q", outcome::lexing},
      {"p q\r", outcome::syntax},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_STREQ(name_of(parse_outcome(c.text)), name_of(c.expected));
  }
}

TEST_F(Parser_formula_test, AllPreselectedFormulasParse) {
  // The 42 built-in example formulas and the line text of each.
  struct Case {
    const char* text;
    const char* line;
  };
  // The printed line need not match the text: <<2,1>> prints as <<1,2>>, "~p \/ <<1>>Fp" prints as
  // an implication because both are the same formula, and a negation on the right of an until gets
  // parentheses.
  const Case cases[] = {
      {"p", "p"},
      {"p /\\ q", "p/\\q"},
      {"p \\/ q", "p\\/q"},
      {"p -> q", "p->q"},
      {"<<1>>Xp", "<<1>>Xp"},
      {"<<1>>Fp", "<<1>>Fp"},
      {"<<1>>Gp", "<<1>>Gp"},
      {"<<1>>p U q", "<<1>>pUq"},
      {"~<<1>>pUq", "~<<1>>pUq"},
      {"~<<1>>Fp", "~<<1>>Fp"},
      {"<<1,2>>p U q /\\ <<1,2>>Xr", "<<1,2>>pUq/\\<<1,2>>Xr"},
      {"<<1,2>>p U q /\\ <<3,4>>Xr", "<<1,2>>pUq/\\<<3,4>>Xr"},
      {"<<1,2>>p U q /\\ <<2,3>>Xr", "<<1,2>>pUq/\\<<2,3>>Xr"},
      {"<<2,1>>p U q /\\ <<3,2>>Xr", "<<1,2>>pUq/\\<<2,3>>Xr"},
      {"<<>>p U q /\\ <<1,2>>Xr", "<<>>pUq/\\<<1,2>>Xr"},
      {"~<<1,2>>Xp /\\ <<1>>Gp", "~<<1,2>>Xp/\\<<1>>Gp"},
      {"~<<1,2>>Xp /\\ <<1,2,3>>Gp", "~<<1,2>>Xp/\\<<1,2,3>>Gp"},
      {"~p \\/ <<1>>Fp", "p-><<1>>Fp"},
      {"p /\\ ~p", "p/\\~p"},
      {"(p/\\q) /\\ <<1>>G~(p /\\ q)", "p/\\q/\\<<1>>G~(p/\\q)"},
      {"<<1>>Gp /\\ ~<<2>>F<<1>>Gp", "<<1>>Gp/\\~<<2>>F<<1>>Gp"},
      {"<<1>>Xp /\\ ~<<1>>Xp", "<<1>>Xp/\\~<<1>>Xp"},
      {"<<1>>p U q \\/ ~<<1>>Gq", "<<1>>pUq\\/~<<1>>Gq"},
      {"<<1,2>>p U (~<<1>>G p)", "<<1,2>>pU(~<<1>>Gp)"},
      {"<<1>>(~<<1,2>>Gp) U q", "<<1>>(~<<1,2>>Gp)Uq"},
      {"<<>>G<<>>p U q", "<<>>G<<>>pUq"},
      {"~<<1>>Gp /\\ <<1,2>>Xp /\\ ~<<2>>X~p",
       "~<<1>>Gp/\\<<1,2>>Xp/\\~<<2>>X~p"},
      {"<<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ ~<<1>>Xr /\\ ~<<3>>Xq",
       "<<1>>Xp/\\<<2>>Xq/\\<<1,2>>Xr/\\~<<1>>Xr/\\~<<3>>Xq"},
      {"~<<1>>Xr /\\ ~<<3>>Xq /\\ <<1>>Xp /\\ <<2>>Xq /\\ <<1,2>>Xr",
       "~<<1>>Xr/\\~<<3>>Xq/\\<<1>>Xp/\\<<2>>Xq/\\<<1,2>>Xr"},
      {"~<<1>>Xr /\\ <<1>>Xp /\\ <<2>>Xq /\\ ~<<3>>Xq /\\ <<1,2>>Xr",
       "~<<1>>Xr/\\<<1>>Xp/\\<<2>>Xq/\\~<<3>>Xq/\\<<1,2>>Xr"},
      {"<<1,2,3>>G<<2,3,4>>G(p/\\q)", "<<1,2,3>>G<<2,3,4>>G(p/\\q)"},
      {"<<1,2,3>>G<<2,3>>G(p/\\q) /\\ <<4>>X~p",
       "<<1,2,3>>G<<2,3>>G(p/\\q)/\\<<4>>X~p"},
      {"~~<<1>>pUq", "~~<<1>>pUq"},
      {"~(<<1>>Gp \\/ <<1>>G~p)", "~(<<1>>Gp\\/<<1>>G~p)"},
      {"~(<<1>>Gp /\\ <<1>>G~p)", "~(<<1>>Gp/\\<<1>>G~p)"},
      {"~<<1>>pU~<<2>>qUr", "~<<1>>pU(~<<2>>qUr)"},
      {"<<1>>G~q /\\<<2>>pUq", "<<1>>G~q/\\<<2>>pUq"},
      {"<<1>>Gp /\\ ~<<1,2>>Gp", "<<1>>Gp/\\~<<1,2>>Gp"},
      {"~<<1>>Xp /\\<<2>>X~p", "~<<1>>Xp/\\<<2>>X~p"},
      {"<<1>>Xp /\\ <<2>>X~p", "<<1>>Xp/\\<<2>>X~p"},
      {"<<1>>pUq /\\ <<2>>q U r /\\ <<2>>G~r",
       "<<1>>pUq/\\<<2>>qUr/\\<<2>>G~r"},
      {"<<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r",
       "<<1>>pUq/\\<<2>>qUr/\\<<1>>G~r"},
  };
  ASSERT_EQ(std::size(cases), 42u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE("formula " + std::to_string(i + 1) + ": " + c.text);
    // Declared outside the macro so that the parsed set can still be used after ASSERT_NO_THROW.
    formula_set s;
    // An ASSERT that fails ends the whole test, so the cases after it are not run. The checks
    // below need a set that was really parsed.
    ASSERT_NO_THROW(s = parse(c.text));
    ASSERT_EQ(s.size(), 1u);
    // The check after this one compares texts and not formulas, because the formula may differ:
    // <<2,1>> is printed as <<1,2>>, which reads back as a coalition with another tree shape.
    EXPECT_EQ(vorn::pretty_printer::string_of_formulae_line(s), c.line);
    // The printed text reads back to a formula with the same text.
    EXPECT_EQ(vorn::pretty_printer::string_of_formulae_line(
                  parse(c.line)),
              c.line);
  }
}

// Nesting within the limit is accepted; far deeper texts are refused with
// Nesting_limit rather than running out of stack. One test per way of
// nesting, so that a crash in one does not hide the others.

std::string repeat(const std::string& s, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += s;
  return out;
}

// Ties the limit to accepted_depth below. Lowering max_nesting under 10000 stops the build here
// instead of failing the tests that parse 10000 levels.
static_assert(parser_formula::max_nesting >= 10000);
constexpr std::size_t accepted_depth = 10000;
// Must stay above max_nesting, or the texts that are to be refused would parse. The "~(" case
// repeats a pair 50000 times, so half of this value has to be too deep as well.
constexpr std::size_t refused_depth = 100000;

// Removes the chain of one-operand operators of kind k on top of f, counts
// them in levels and returns what is below.
formula peel(formula f, kind k, std::size_t& levels) {
  // Reset here, so a caller can use one variable for several calls. If f does not start with an
  // operator of kind k, levels stays 0 and f comes back unchanged.
  levels = 0;
  // A loop and not a recursion, so walking 10000 levels does not itself use up the stack.
  while (f.is(k)) {
    f = f.sub();
    ++levels;
  }
  return f;
}

TEST_F(Parser_formula_test, NestingLimitOnNegations) {
  std::size_t levels = 0;
  formula f = parse_one(std::string(accepted_depth, '~') + "p");
  EXPECT_TRUE(peel(f, kind::Neg, levels) == P("p"));
  EXPECT_EQ(levels, accepted_depth);

  EXPECT_THROW(parse(std::string(refused_depth, '~') + "p"),
               parser_formula::Nesting_limit);
  // With no operand at all this would be a syntax error at the end of the text, but the limit is
  // met on the way down, before the end is reached.
  EXPECT_THROW(parse(std::string(refused_depth, '~')),
               parser_formula::Nesting_limit);
  // Nothing of a refused text stays behind.
  EXPECT_TRUE(parse_one("~(p)") == N(P("p")));
}

TEST_F(Parser_formula_test, NestingLimitOnParentheses) {
  // Parentheses leave no node in the formula, so 10000 pairs around p give p itself.
  EXPECT_TRUE(parse_one(std::string(accepted_depth, '(') + "p" +
                        std::string(accepted_depth, ')')) == P("p"));

  struct Case {
    const char* what;
    std::string text;
  };
  // The unclosed text would be a syntax error if it were read to its end. Nesting_limit shows that
  // the depth is counted when a parenthesis opens, not when it closes.
  const Case refused[] = {
      {"closed", std::string(refused_depth, '(') + "p" +
                     std::string(refused_depth, ')')},
      {"unclosed", std::string(refused_depth, '(')},
      {"negated", repeat("~(", refused_depth / 2) + "p" +
                      std::string(refused_depth / 2, ')')},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(parse(c.text), parser_formula::Nesting_limit);
  }
}

TEST_F(Parser_formula_test, NestingLimitOnCoalitions) {
  std::size_t levels = 0;
  // Each "<<1>>X" adds one Next node, so peel must count as many levels as there are repeats
  // before it finds q.
  formula f = parse_one(repeat("<<1>>X", accepted_depth) + "q");
  EXPECT_TRUE(peel(f, kind::Next, levels) == P("q"));
  EXPECT_EQ(levels, accepted_depth);

  EXPECT_THROW(parse(repeat("<<1>>X", refused_depth) + "q"),
               parser_formula::Nesting_limit);
  // Here the nesting runs through the right side of the until: each "<<1>>pU" has the next one as
  // its right operand.
  EXPECT_THROW(parse(repeat("<<1>>pU", refused_depth) + "q"),
               parser_formula::Nesting_limit);
}

// ---------------------------------------------------------------------------
// Top-level conjuncts and where they are written

// The written text of each conjunct, as [begin, end) byte ranges.
struct span {
  std::size_t begin, end;
  // Lets EXPECT_EQ compare whole vectors of spans, element by element and in order.
  bool operator==(const span&) const = default;
};

// Drops the formulas and keeps the places, so a case can list plain pairs of numbers.
std::vector<span> spans_of(const std::vector<parser_formula::conjunct>& cs) {
  std::vector<span> out;
  for (const auto& c : cs)
    out.push_back({c.begin, c.end});
  return out;
}

TEST_F(Parser_formula_test, ConjunctsAndTheirSpans) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<span> spans;
  };
  const Case cases[] = {
      {"one formula", "p", {{0, 1}}},
      {"a list", "p ; q ; ~p", {{0, 1}, {4, 5}, {8, 10}}},
      {"a list without blanks", "p;<<1>>Xq", {{0, 1}, {2, 9}}},
      {"blanks around", " \t p /\\ q \n", {{3, 4}, {8, 9}}},
      {"blanks inside a conjunct", "<<1>>G  p /\\ q", {{0, 9}, {13, 14}}},
      {"blanks and line feeds between tokens", "p\t/\\\nq", {{0, 1}, {5, 6}}},
      {"grouped to the left", "p /\\ q /\\ r", {{0, 1}, {5, 6}, {10, 11}}},
      {"grouped to the right", "p /\\ (q /\\ r)", {{0, 1}, {6, 7}, {11, 12}}},
      {"doubled parentheses", "((p /\\ q)) /\\ r", {{2, 3}, {7, 8}, {14, 15}}},
      {"conjuncts in parentheses", "((p) /\\ (q))", {{1, 4}, {8, 11}}},
      {"a parenthesised conjunct keeps its parentheses", "(p \\/ q) /\\ r",
       {{0, 8}, {12, 13}}},
      {"one formula in parentheses", "(p)", {{0, 3}}},
      {"a list of conjunctions", "p /\\ q ; (r) ; s /\\ ~s",
       {{0, 1}, {5, 6}, {9, 12}, {15, 16}, {20, 22}}},
      {"written twice, listed twice", "p /\\ p ; p", {{0, 1}, {5, 6}, {9, 10}}},
      // Not a conjunction at its top: one conjunct.
      {"under a negation", "~(p /\\ q)", {{0, 9}}},
      {"inside a G", "<<1>>G (p /\\ q)", {{0, 15}}},
      {"inside a next", "<<1,2>>X(p /\\ q) ; r", {{0, 16}, {19, 20}}},
      {"left side of an until", "<<1>>p /\\ q U r", {{0, 15}}},
      {"under a disjunction", "p /\\ q \\/ r", {{0, 11}}},
      {"before an implication", "p /\\ q -> r", {{0, 11}}},
      {"after an implication", "p -> q /\\ r", {{0, 11}}},
      {"a disjunction of conjunctions in parentheses",
       "((p /\\ q) \\/ r) /\\ s", {{0, 15}, {19, 20}}},
      {"a conjunction in parentheses left of a disjunction",
       "(p /\\ q) \\/ r ; s", {{0, 13}, {16, 17}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto conjuncts = parse_conjuncts(c.text);
    EXPECT_EQ(spans_of(conjuncts), c.spans);
    // Each written conjunct reads back as the formula it stands for.
    for (const auto& cj : conjuncts) {
      // end is one past the last byte, so the difference is the length that substr expects.
      const std::string written = c.text.substr(cj.begin, cj.end - cj.begin);
      // A span that cut off a parenthesis or an operand would not parse alone or would give
      // another formula.
      EXPECT_TRUE(parse_one(written) == cj.value) << written;
    }
  }
}

// Together the conjuncts hold exactly when the formulas of the text do:
// conjoined back in the order read, they give each formula of the list.
TEST_F(Parser_formula_test, ConjunctsConjoinToTheFormulas) {
  const std::string text = "p /\\ (q /\\ r) ; (p \\/ q) /\\ ~r /\\ s ; <<1>>Xp";
  const auto conjuncts = parse_conjuncts(text);
  // Three conjuncts from the first formula, three from the second and one from the third. ASSERT
  // stops the test on a wrong count, before the indexing below can leave the vector.
  ASSERT_EQ(conjuncts.size(), 7u);
  const formula p = P("p"), q = P("q"), r = P("r"), s = P("s");
  EXPECT_TRUE(conjuncts[1].value == q && conjuncts[2].value == r);
  EXPECT_TRUE(conjuncts[3].value == Ou(p, q));
  EXPECT_TRUE(Et(Et(conjuncts[3].value, conjuncts[4].value),
                 conjuncts[5].value) == Et(Et(Ou(p, q), N(r)), s));
  formula_set whole = parse(text);
  EXPECT_TRUE(whole.contains(Et(p, Et(q, r))));
  EXPECT_TRUE(whole.contains(Et(Et(Ou(p, q), N(r)), s)));
  // The third formula is no conjunction, so its one conjunct is itself a member of the set.
  EXPECT_TRUE(whole.contains(conjuncts[6].value));
}

// parse_conjuncts reads the same grammar as parse: every text fails in the
// same way, at the same place, or is accepted by both.
TEST_F(Parser_formula_test, ConjunctsFailExactlyAsParse) {
  // read is either of the two parsers. The result holds the kind of failure and, for lexing and
  // syntax errors, its position, so one string comparison checks both.
  auto failure_of = [](auto&& read, const std::string& text) {
    try {
      read(text);
      // Wrapped in std::string because the return type is deduced and has to be the same in each
      // return statement.
      return std::string("ok");
    } catch (const lexer_formula::Error& e) {
      return "lexing error at " + std::to_string(e.position);
    } catch (const parser_formula::Syntax_error& e) {
      return "syntax error at " + std::to_string(e.position);
    } catch (const parser_formula::Nesting_limit&) {
      return std::string("nesting limit");
    } catch (const std::out_of_range&) {
      return std::string("out of range");
    }
  };
  // The real limit and not accepted_depth, because the two parsers have to agree right at the
  // boundary.
  const std::size_t limit = parser_formula::max_nesting;
  std::vector<std::string> texts = {
      "", "  ", "p;", ";p", "p;;q", "p /\\", "p /\\ ;q", "(p /\\ q", "(p /\\ q))",
      "p) /\\ q", "()", "p q", "p /\\ $", "$ /\\ p", "(p /\\ $", "p /\\ q $",
      "<<1>>p /\\ q", "<<1>>X", "p /\\ P", "p\r", "p - > q", "(p /\\ q) \\/",
      "p /\\ q ->", "<<4611686018427387904>>Xp /\\ q", "p /\\ 4611686018427387904",
      "<<1,>>Xp /\\ q", "p ; q ; ~p", "(p /\\ q) /\\ (r \\/ s) ; ~q",
  };
  // Around the nesting limit, in parentheses, negations and conjunctions,
  // with what follows the deepest operand read or not.
  for (std::size_t n : {limit - 1, limit, limit + 1}) {
    texts.push_back(std::string(n, '(') + "p" + std::string(n, ')'));
    // The "$" sits where the deepest operand should be. Whether it is a lexing error or the
    // nesting limit depends on which is noticed first, and that order must be the same in both
    // parsers.
    texts.push_back(std::string(n, '(') + "$");
    // Nests on the right side of a conjunction, the form that parse_conjuncts takes apart, so its
    // splitting is tried at full depth too.
    texts.push_back(repeat("(p /\\ ", n) + "q" + std::string(n, ')'));
    texts.push_back(repeat("(p /\\ ", n) + "$");
    texts.push_back(std::string(n, '~') + "p /\\ q");
  }
  for (const std::string& text : texts) {
    // The deep texts are thousands of characters long, so the trace shows their first 40.
    SCOPED_TRACE(text.size() > 40 ? text.substr(0, 40) + "..." : text);
    // The lambdas call the fixture's members and drop the results, since this test compares just
    // how reading ends.
    EXPECT_EQ(failure_of([&](const std::string& t) { parse_conjuncts(t); }, text),
              failure_of([&](const std::string& t) { parse(t); }, text));
  }
}

} // namespace

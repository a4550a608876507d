// The extended language: the field's spellings read as vorn's own, agents by
// name, CTL's path forms, and messages that say what was expected where.

#include "Test_support.hpp"
#include "embed/Vorn_embed.hpp"
#include "formula/Agent_names.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using vorn::agent_names;
using vorn::agent_set;
using vorn::extended_reading_error;
using vorn::formula_set;
namespace parser_formula = vorn::parser_formula;
namespace pretty_printer = vorn::pretty_printer;

class Extended_syntax_test : public vorn::test_support::Formula_fixture {
protected:
  // The key text of an extended text's formula set, read as a whole
  // spec is: the agents first, then the E forms over all of them.
  std::string extended(const std::string& text) const {
    agent_names names;
    parser_formula::parse(text, *formulas, {names, agent_set{}});
    agent_names again;
    return pretty_printer::string_of_formulae(parser_formula::parse(
        text, *formulas, {again, parser_formula::everyone_of(names)}));
  }
  std::string vorn(const std::string& text) const {
    return pretty_printer::string_of_formulae(parse(text));
  }
  // The message of an extended text that cannot be read.
  std::string failure(const std::string& text) const {
    try {
      extended(text);
    } catch (const extended_reading_error& f) {
      return f.what();
    }
    return "(read)";
  }
};

TEST_F(Extended_syntax_test, FieldSpellingsReadAsVornsOwn) {
  struct Case {
    const char* field;
    const char* own;
  };
  const Case cases[] = {
      {"!p & q", "~p /\\ q"},
      {"p && q || r", "p /\\ q \\/ r"},
      {"p | q", "p \\/ q"},
      {"p => q", "p -> q"},
      {"p <-> q", "(p -> q) /\\ (q -> p)"},
      {"p <=> q -> r", "(p -> (q -> r)) /\\ ((q -> r) -> p)"},
      {"a <-> b <-> c",
       "(((a -> b) /\\ (b -> a)) -> c) /\\ (c -> ((a -> b) /\\ (b -> a)))"},
      // Every text of vorn's own means the same.
      {"<<1,2>>Xp /\\ ~<<1>>Gq ; <<2>>p U q",
       "<<1,2>>Xp /\\ ~<<1>>Gq ; <<2>>p U q"},
      {"AX p", "<<>>X p"},
      // The field's <<A>>(f U g), and vorn's own parenthesised left sides.
      {"<<1>>(p U q)", "<<1>>p U q"},
      {"<<1,2>>(p & q U r | s)", "<<1,2>>p /\\ q U (r \\/ s)"},
      {"<<1>>(p) & r U q", "<<1>>(p) /\\ r U q"},
      {"<<1>>(p) | r -> s U q", "<<1>>(p) \\/ r -> s U q"},
      {"AG !p", "<<>>G ~p"},
      {"AF p", "<<>>F p"},
      {"A(p U q)", "<<>>p U q"},
      // CTL is ATL with one agent.
      {"EX p /\\ EX !p", "<<1>>X p /\\ <<1>>X ~p"},
      {"E(p U q) & EG r", "<<1>>p U q /\\ <<1>>G r"},
      // E ranges over every agent of the text, met before or after it.
      {"EF p & <<3>>X q", "<<3>>F p /\\ <<3>>X q"},
      {"<<robot>>F delivered & EG safe", "<<1>>F delivered /\\ <<1>>G safe"},
      {"<<robot, env>>X p & <<env>>G q", "<<1,2>>X p /\\ <<2>>G q"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(extended(c.field), vorn(c.own));
  }
}

TEST_F(Extended_syntax_test, ConstantsAndPropositionsWithUnderscores) {
  EXPECT_EQ(extended("<<1>>XT"),
            pretty_printer::string_of_formulae(formula_set{}.insert(
                vorn::formula::next(agent_set{}.insert(1), T()))));
  EXPECT_EQ(extended("true"), extended("T"));
  EXPECT_EQ(extended("false"),
            pretty_printer::string_of_formulae(
                formula_set{}.insert(vorn::formula::neg(T()))));
  EXPECT_EQ(extended("door_open"), pretty_printer::string_of_formulae(
                                       formula_set{}.insert(P("door_open"))));
  // In vorn's own language, true is a proposition.
  EXPECT_EQ(vorn("true"), pretty_printer::string_of_formulae(
                              formula_set{}.insert(P("true"))));
}

TEST_F(Extended_syntax_test, NamesAreNumberedInTheOrderMet) {
  agent_names names;
  names.declare("robot", 0);
  names.declare("env", 0);
  names.end_declaration();
  parser_formula::parse("<<env>>X p", *formulas, {names, agent_set{}});
  EXPECT_EQ(names.text_of(1), "robot");
  EXPECT_EQ(names.text_of(2), "env");
  EXPECT_EQ(names.with_names("<<1,2>>Xp/\\<<>>Gq ; <<2>>F<<1>>Xr"),
            "<<robot,env>>Xp/\\<<>>Gq ; <<env>>F<<robot>>Xr");
  EXPECT_EQ(names.all().size(), 2u);
}

TEST_F(Extended_syntax_test, MessagesSayWhatWasExpectedWhere) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"p /\\ q &", "expected a formula after '&' at column 9"},
      {"", "expected a formula at column 1"},
      {"(p | q", "expected ')' after 'q' at column 7"},
      {"p q", "expected an operator, ';' or the end of the text after 'p' at "
              "column 3"},
      {"F p",
       "'F' needs a coalition before it (such as <<1>>F or AF) at column 1"},
      {"p /\\ Xq",
       "'X' needs a coalition before it (such as <<1>>X or AX) at column 6"},
      {"<<robot, 2>>X p",
       "agents named and numbered in one spec at column 10"},
      {"<<robot>>) p",
       "expected X, G, F or a formula and U after '>>' at column 10"},
      {"<<robot>>Y p", "unexpected character 'Y' at column 10"},
      {"<<robot,>>X p", "expected an agent after ',' at column 9"},
      {"p # q", "unexpected character '#' at column 3"},
      {"A p", "expected X, G, F or '(' after 'A' at column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(c.text), c.message);
  }
}

TEST_F(Extended_syntax_test, DeclaredAgentsAloneMayOccur) {
  agent_names names;
  names.declare("robot", 10);
  names.end_declaration();
  try {
    parser_formula::parse("<<robto>>X p", *formulas, {names, agent_set{}});
    FAIL() << "read";
  } catch (const extended_reading_error& f) {
    EXPECT_STREQ(f.what(), "unknown agent 'robto' at column 3");
    EXPECT_EQ(f.position, 2u);
  }
  agent_names twice;
  twice.declare("robot", 7);
  EXPECT_THROW(twice.declare("robot", 14), extended_reading_error);
}

} // namespace

namespace {

// Through the embedding, a text that cannot be read is a typed failure whose
// message is the extended language's own.
TEST(Extended_syntax_embedding, FailuresAreTypedWithTheirOwnMessage) {
  using vorn::embed::reading_failure_kind;
  struct Case {
    const char* text;
    reading_failure_kind kind;
    std::size_t column;
    const char* message;
  };
  const Case cases[] = {
      {"p &", reading_failure_kind::parsing, 4,
       "expected a formula after '&' at column 4"},
      {"<<robot, 1>>X p", reading_failure_kind::agent_names, 10,
       "agents named and numbered in one spec at column 10"},
      {"p # q", reading_failure_kind::lexing, 3,
       "unexpected character '#' at column 3"},
  };
  vorn::embed::decide_options o;
  o.syntax = vorn::embed::language::extended;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const vorn::embed::decision d = vorn::embed::decide(c.text, o);
    EXPECT_EQ(d.outcome, vorn::embed::verdict::error);
    EXPECT_EQ(d.error_message, c.message);
    ASSERT_TRUE(d.failure.has_value());
    EXPECT_EQ(d.failure->kind, c.kind);
    EXPECT_EQ(d.failure->column, c.column);
  }
}

} // namespace

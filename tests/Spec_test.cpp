// Spec files and the questions asked of them: their reading, and
// each question on small cases whose answer is known, with both engines and
// a certified model behind every negative answer.

#include "model/Model_json.hpp"
#include "problems/Spec_file.hpp"
#include "questions/Spec_questions.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using vorn::embed::decide_options;
using vorn::embed::engine;
using vorn::questions::answer;
using vorn::problems::read_spec;
using vorn::problems::spec_file;
using vorn::problems::spec_error;
using vorn::questions::spec_questions;

const char* const delivery_robot = R"(# a delivery robot and its environment
agents robot, env
safety:    AG !collision
delivery:  <<robot>>F delivered
fairness:  <<env>>G (request -> <<robot>>F served)
check reach: <<robot, env>>F delivered
check always: <<robot>>G
    delivered   # continued
)";

// Covers the order of entries, their names and the position of each formula, then a second spec
// without names.
TEST(Spec_file, ReadsAgentsRequirementsAndChecks) {
  const spec_file s = read_spec(delivery_robot);
  EXPECT_EQ(s.agents, (std::vector<std::string>{"robot", "env"}));
  ASSERT_EQ(s.requirements.size(), 3u);
  EXPECT_EQ(s.requirements[0].name, "safety");
  EXPECT_EQ(s.requirements[0].line, 3u);
  EXPECT_EQ(s.requirements[0].text, "AG !collision");
  EXPECT_EQ(s.requirements[2].text, "<<env>>G (request -> <<robot>>F served)");
  ASSERT_EQ(s.checks.size(), 2u);
  EXPECT_EQ(s.checks[0].name, "reach");
  // Continuation lines keep their columns, so that a place in the text is
  // a place in the file.
  EXPECT_EQ(s.checks[1].text, "<<robot>>G\n    delivered");
  // Columns count from 1: "check always:" takes 13 characters and a blank follows, so the formula
  // starts at 15.
  EXPECT_EQ(s.checks[1].column, 15u);
  const auto place = vorn::problems::place_in_file(s.checks[1], 15);
  EXPECT_EQ(place.line, 8u);
  EXPECT_EQ(place.column, 5u);
  // On the entry's first line the offset is added to the start column: the formula begins at 12,
  // so offset 3 is column 15.
  EXPECT_EQ(vorn::problems::place_in_file(s.requirements[0], 3).column, 15u);
  // The carriage return and the blank line do not reach the formula text, and the indented line
  // still continues "p" across the blank one. Entries without a name are called after the line
  // they start on.
  const spec_file unnamed = read_spec("p\r\n\n  /\\ q\ncheck r\n");
  ASSERT_EQ(unnamed.requirements.size(), 1u);
  EXPECT_EQ(unnamed.requirements[0].name, "line 1");
  EXPECT_EQ(unnamed.requirements[0].text, "p\n  /\\ q");
  EXPECT_EQ(unnamed.checks[0].name, "line 4");
}

TEST(Spec_file, RefusesWhatIsNoSpec) {
  struct Case {
    const char* text;
    std::size_t line;
    const char* message;
  };
  // Each text has one fault and the line it must be reported at. Requirements and checks share one
  // set of names, so "check a" clashes with the requirement "a". Comments are removed before the
  // formula is looked for, which leaves the last entry empty.
  const Case cases[] = {
      {"  p\n", 1, "a continuation line with no entry above it"},
      {"p\nagents a\n", 2,
       "the agents are declared once, before every requirement"},
      {"agents a, b c\n", 1,
       "an agent is a name (a letter, then letters, digits or '_') or a "
       "number, not 'b c'"},
      // The declaration's own faults are told at its line.
      {"agents a, b, a\nr: <<a>>X p\n", 1, "agent 'a' declared twice"},
      {"agents 1, 1\n", 1, "agent '1' declared twice"},
      {"agents a, 2\nr: <<a>>X p\n", 1,
       "agents named and numbered in one spec"},
      {"agents 99999999999999999999\n", 1,
       "agent number 99999999999999999999 too large"},
      {"my name: p\n", 1,
       "a name is a letter, then letters, digits or '_', not 'my name'"},
      {"a: p\ncheck a: q\n", 2, "the name 'a' is given twice"},
      {"# nothing\nempty:  # no formula\n", 2,
       "a requirement without a formula"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      read_spec(c.text);
      // Reached only when read_spec did not throw, which means a faulty spec was accepted.
      ADD_FAILURE() << "read";
    } catch (const spec_error& e) {
      EXPECT_EQ(e.line, c.line);
      // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The options of a question, with either engine, and a model.
decide_options with(engine e) {
  decide_options o;
  o.which = e;
  // The model is asked for because expect_certified_model fails on an answer that has none.
  o.with_model = true;
  return o;
}

// A negative answer comes with a model, certified against what was decided.
void expect_certified_model(const answer& a) {
  // A missing model ends this helper before the next line dereferences the optional, and the
  // reason given by the decision is printed.
  ASSERT_TRUE(a.decision.model.has_value()) << a.decision.model_problem;
  EXPECT_TRUE(a.decision.model->certified);
}

// The parameter is the engine, so every question below is put to each engine and must get the same
// verdict.
class Questions : public ::testing::TestWithParam<engine> {};

TEST_P(Questions, ValidityIsRelativeToTheAgents) {
  struct Case {
    const char* formula;
    std::vector<std::string> agents;
    const char* verdict;
  };
  // With agent 1 alone, its move settles the next state, so it can force p or force ~p. A second
  // agent may have a say in the outcome, and then neither needs to hold: the same formula is no
  // longer valid. "<<1>>F p -> p" fails because p may come true only later.
  const Case cases[] = {
      {"<<1>>G p -> p", {}, "valid"},
      {"<<1>>F p -> p", {}, "not valid"},
      {"<<1>>X p \\/ <<1>>X ~p", {"1"}, "valid"},
      {"<<1>>X p \\/ <<1>>X ~p", {"1", "2"}, "not valid"},
      {"EX p | AX !p", {}, "valid"},
      {"<<robot>>X p | <<robot>>X !p", {"robot", "env"}, "not valid"},
      {"true", {}, "valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const answer a = vorn::questions::validity(
        c.formula, vorn::questions::question_options(with(GetParam()), c.agents));
    EXPECT_EQ(a.asked, vorn::questions::question::validity);
    EXPECT_EQ(a.verdict, c.verdict);
    // Only a refuted formula has a counter-model, so the valid cases have nothing further to
    // check.
    if (a.verdict == std::string("not valid"))
      expect_certified_model(a);
  }
}

TEST_P(Questions, Equivalence) {
  struct Case {
    const char* formula;
    const char* other;
    const char* verdict;
  };
  // The two sides may use different spellings of the connectives. "p => q" and "q => p" are told
  // apart by a state with p and without q.
  const Case cases[] = {
      {"!(p & q)", "!p | !q", "equivalent"},
      {"AF p", "A(true U p)", "equivalent"},
      {"<<1>>F p", "<<1>>G p", "not equivalent"},
      {"p => q", "q => p", "not equivalent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula);
    const answer a = vorn::questions::equivalence(
        c.formula, c.other,
        vorn::questions::question_options(with(GetParam()), {}));
    EXPECT_EQ(a.verdict, c.verdict);
    if (a.verdict == std::string("not equivalent"))
      expect_certified_model(a);
  }
}

// Satisfiability is the answer that brings a model for consistency, while for entailment it is the
// negative one, a model of the requirements in which the check fails.
TEST_P(Questions, ConsistencyAndEntailment) {
  const spec_questions q(read_spec(delivery_robot),
                                  with(GetParam()));
  const answer consistent = q.consistency();
  EXPECT_EQ(consistent.verdict, "satisfiable");
  expect_certified_model(consistent);
  // The requirement "delivery" already gives the robot alone this power, and a larger coalition
  // can do at least as much.
  const answer reach = q.entailment(q.spec().checks[0]);
  EXPECT_EQ(reach.asked, vorn::questions::question::entailment);
  EXPECT_EQ(reach.name, "reach");
  EXPECT_EQ(reach.verdict, "entailed");
  const answer always = q.entailment(q.spec().checks[1]);
  EXPECT_EQ(always.verdict, "not entailed");
  expect_certified_model(always);
  // The agents are told by name, in the model and its file too.
  EXPECT_EQ(always.decision.agent_names,
            (std::vector<std::string>{"robot", "env"}));
  // Refers into the answer held by always, which has to stay alive while m is used.
  const vorn::model::game_model& m = always.decision.model->model;
  EXPECT_EQ(m.agent_names, (std::vector<std::string>{"robot", "env"}));
  const std::string file = vorn::model::write_model_json(m);
  // Looks for the literal text, so the spacing of the written JSON matters here; the line after it
  // reads the names back.
  EXPECT_NE(file.find("\"agent_names\": [\"robot\", \"env\"]"),
            std::string::npos);
  EXPECT_EQ(vorn::model::read_model_json(file).agent_names, m.agent_names);
}

TEST_P(Questions, CoreAndRedundancyNameRequirements) {
  const spec_questions q(read_spec(R"(agents robot
safety:   AG !p
other:    q
delivery: <<robot>>F p
weaker:   q | r
)"),
                                  with(GetParam()));
  EXPECT_EQ(q.consistency().verdict, "unsatisfiable");
  std::string problem;
  // Indices count requirements from 0 in file order. "AG !p" and "<<robot>>F p" contradict each
  // other, and the other two play no part.
  EXPECT_EQ(q.core(problem), (std::vector<std::size_t>{0, 2})) << problem;
  const spec_questions fine(read_spec(R"(a: p & q
b: p
c: <<1>>G r
d: r
)"),
                                     with(GetParam()));
  // A satisfiable spec has no core, which is told by an empty optional rather than an empty list.
  EXPECT_EQ(fine.core(problem), std::nullopt);
  // Without an agents line the questions range over the agents that occur:
  // leaving out a requires agent 2 does not leave agent 1 alone.
  const spec_questions undeclared(
      read_spec("a: <<2>>X q\nb: <<>>X ~q\nc: ~<<1>>X p\nd: ~<<1>>X ~p\n"),
      with(GetParam()));
  // Were agent 1 left alone once a is dropped, c and d would contradict each other, since a sole
  // agent can force p or ~p. With agent 2 kept in range they are satisfiable, so the clash is
  // between a and b.
  EXPECT_EQ(undeclared.core(problem), (std::vector<std::size_t>{0, 1}))
      << problem;
  // Here b follows from a, and d from c, because "always r" includes the present state.
  EXPECT_EQ(fine.redundant(problem), (std::vector<std::size_t>{1, 3}))
      << problem;
}

INSTANTIATE_TEST_SUITE_P(BothEngines, Questions,
                         ::testing::Values(engine::exact, engine::fast),
                         [](const auto& info) {
                           // The engine's name becomes the last part of the test name, so it must
                           // be unique and consist of characters that GoogleTest accepts there.
                           return std::string(
                               vorn::embed::engine_name(info.param));
                         });

} // namespace

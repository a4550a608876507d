// Models as interpreted systems: every certified model of the formulas of
// the model-construction tests (the built-in formulas and the exactness
// guard's corpus, both engines) is read back from its ISPL as the same
// model, on which the formula holds at the initial state; the writer's
// names and sections; the reader's faults, each with its line.

#include "embed/Vorn_embed.hpp"
#include "formula/Parser_formula.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_ispl.hpp"
#include "model/Model_json.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vorn;
namespace fs = std::filesystem;

// Only the formula texts are kept, since a failure is traced by the text itself. An input file
// that cannot be opened adds nothing and raises no error, so the caller has to check the size of
// the list.
std::vector<std::string> certified_model_formulas() {
  const fs::path fixtures = VORN_FIXTURES;
  std::vector<std::string> out;
  std::ifstream preselected(fixtures / "preselected.txt");
  for (std::string line; std::getline(preselected, line);)
    out.push_back(line);
  std::ifstream corpus(fixtures / "guard" / "corpus.tsv");
  // A corpus line is a name, a tab and a formula. The cut is at the first tab, and a line without
  // one is skipped.
  for (std::string line; std::getline(corpus, line);)
    if (std::size_t tab = line.find('\t'); tab != std::string::npos)
      out.push_back(line.substr(tab + 1));
  return out;
}

// The JSON text of a model says all of it, names included.
void expect_round_trip(const model::game_model& m, const std::string& text) {
  // The formula is written along with the model, so the reader also has to cope with filled Groups
  // and Formulae sections.
  const std::string ispl = model::write_model_ispl_with(m, text);
  const model::game_model back = model::read_model_ispl(ispl);
  // This comparison is fatal because the ones below match truth values state by state, which means
  // something only if both models number their states alike.
  ASSERT_EQ(model::write_model_json(back), model::write_model_json(m)) << ispl;
  formula_factory formulas;
  const formula_set input = parser_formula::parse(text, formulas);
  EXPECT_EQ(model::model_checker(back).states_where(input),
            model::model_checker(m).states_where(input));
  EXPECT_TRUE(model::model_checker(back).states_where(input)[back.initial]);
}

// A failed ASSERT inside the helper leaves the helper only, so the loop goes on to the next
// formula and the counter tells how many models were tried.
TEST(Model_ispl, EveryCertifiedModelOfBothEnginesComesBackTheSame) {
  const std::vector<std::string> formulas = certified_model_formulas();
  ASSERT_GE(formulas.size(), 540u);
  std::size_t round_trips = 0;
  for (embed::engine which : {embed::engine::exact, embed::engine::fast}) {
    for (const std::string& text : formulas) {
      embed::decide_options options;
      options.with_model = true;
      options.which = which;
      const embed::decision d = embed::decide(text, options);
      // Unsatisfiable formulas and uncertified models are passed over silently. The final count
      // keeps the test from succeeding with hardly any model compared.
      if (!d.model || !d.model->certified)
        continue;
      SCOPED_TRACE(text);
      expect_round_trip(d.model->model, text);
      ++round_trips;
    }
  }
  EXPECT_GT(round_trips, 600u);
}

// Two agents, a state without the proposition anywhere, a proposition that
// is a word of ISPL, names that need escaping.
model::game_model odd_model() {
  model::game_model m;
  m.agents = {1, 3};
  m.propositions = {"and", "p", "never"};
  // The initial state is not the first one, so its number has to survive the trip through
  // InitStates.
  m.initial = 1;
  // Each state gives its name, the indices of its true propositions, the number of moves of each
  // agent and the successors. There is one successor per move vector, with the last agent's move
  // changing fastest: "start" has 1 * 3 = 3 vectors, and agent 3's moves 0, 1 and 2 lead to states
  // 0, 1 and 1.
  m.states = {
      {"quote \" and \\ back\nslash", {0, 1}, {2, 1}, {1, 0}},
      {"start", {}, {1, 3}, {0, 1, 1}},
  };
  return m;
}

TEST(Model_ispl, OddNamesAndAFalsePropositionComeBack) {
  const model::game_model m = odd_model();
  const std::string ispl =
      model::write_model_ispl_with(m, "<<1>>X and /\\ <<>>G ~never ; <<1,3>>p U and");
  // A proposition that is a reserved word gets the suffix _P, both here and in the formulas.
  EXPECT_NE(ispl.find("  and_P if Environment.state = s0;\n"), std::string::npos)
      << ispl;
  // A proposition true in no state still needs a condition, so it gets a contradiction. That keeps
  // it in the list of propositions when the model is read back.
  EXPECT_NE(ispl.find("  never if Environment.state = s0 and "
                      "!(Environment.state = s0);\n"),
            std::string::npos)
      << ispl;
  // Each nonempty coalition of the formula becomes a group named after its agent numbers. The
  // empty coalition needs none, as <<>>G is written AG.
  EXPECT_NE(ispl.find("Groups\n  g1 = {A1};\n  g1_3 = {A1, A3};\nend Groups\n"),
            std::string::npos)
      << ispl;
  EXPECT_NE(ispl.find("  <g1_3>(p U and_P);\n"), std::string::npos) << ispl;
  EXPECT_NE(ispl.find("  (<g1>X and_P and AG !never);\n"), std::string::npos)
      << ispl;
  EXPECT_NE(ispl.find("InitStates\n  Environment.state = s1 and A1.local = "
                      "idle and A3.local = idle;\n"),
            std::string::npos)
      << ispl;
  EXPECT_EQ(model::write_model_json(model::read_model_ispl(ispl)),
            model::write_model_json(m));
}

// Agents are called A1 and A3 after their numbers, not their positions, and their own names stand
// in comment lines. The reader must still recover those names, and must tell the suffix _P added
// to "end" from the ending that belongs to "and_p".
TEST(Model_ispl, NamedAgentsAndPropositionsWithUnderscoresComeBack) {
  model::game_model m = odd_model();
  m.agent_names = {"door", "visitor_2"};
  m.propositions = {"and_p", "p_", "end"};
  const std::string ispl = model::write_model_ispl(m);
  EXPECT_NE(ispl.find("-- agent A1: \"door\"\n-- agent A3: \"visitor_2\"\n"),
            std::string::npos)
      << ispl;
  EXPECT_NE(ispl.find("  end_P if"), std::string::npos) << ispl;
  EXPECT_EQ(model::write_model_json(model::read_model_ispl(ispl)),
            model::write_model_json(m));
}

// With no agents there is one empty move vector, so each state has exactly one successor and its
// evolution line has no condition on actions.
TEST(Model_ispl, AModelWithoutAgentsComesBack) {
  model::game_model m;
  m.propositions = {"p"};
  m.states = {{"a", {}, {}, {1}}, {"b", {0}, {}, {1}}};
  const std::string ispl = model::write_model_ispl_with(m, "<<>>X p");
  EXPECT_NE(ispl.find("    state = s1 if state = s0;\n"), std::string::npos);
  EXPECT_NE(ispl.find("  AX p;\n"), std::string::npos);
  EXPECT_EQ(model::write_model_json(model::read_model_ispl(ispl)),
            model::write_model_json(m));
}

TEST(Model_ispl, WhatCannotBeWrittenIsRefused) {
  // Agent 2 is refused because the model has agents 1 and 3 only. This check comes before the
  // proposition is renamed, so that the bad agent is the sole reason for the first error.
  model::game_model m = odd_model();
  EXPECT_THROW(model::write_model_ispl_with(m, "<<2>>X p"), model::model_error);
  m.propositions[1] = "Has space";
  EXPECT_THROW(model::write_model_ispl(m), model::model_error);
}

// The message is compared whole, so a change to the layout of the written text that shifts its
// lines also changes the numbers expected here.
struct fault_case {
  const char* what;
  std::string from; // a line of the written model
  std::string to;   // what replaces it
  std::string message;
};

TEST(Model_ispl, FaultsNameTheirLine) {
  const std::string good = model::write_model_ispl(odd_model());
  // Faults found at a place in the text carry a line number; those about a whole state or an
  // absent section do not. State s1 has 1 * 3 = 3 move vectors: turning its last m2 into m1 keeps
  // three lines but repeats a vector, while deleting that line leaves 2 for 3.
  const std::vector<fault_case> cases = {
      {"an unknown section", "Evaluation\n", "Evaluations\n",
       "ISPL line 45: expected Agent, Evaluation, InitStates, Groups or "
       "Formulae, found 'Evaluations'"},
      {"an undeclared state", "state = s1 if state = s0 and A1.Action = m0",
       "state = s7 if state = s0 and A1.Action = m0",
       "ISPL line 12: a state that the environment does not declare, found "
       "'s7'"},
      {"a move out of order", "Environment.state = s0 : {m0, m1};",
       "Environment.state = s0 : {m1, m0};",
       "ISPL line 25: expected the moves m0, m1, ... in order, found 'm1'"},
      {"a move vector given twice", "A3.Action = m2;\n  end Evolution",
       "A3.Action = m1;\n  end Evolution",
       "ISPL: state s1 gives a move vector twice"},
      {"a missing move vector", "    state = s1 if state = s1 and A1.Action = m0 and A3.Action = m2;\n",
       "", "ISPL: state s1 has 2 evolution lines for 3 move vectors"},
      {"a missing initial state", "InitStates\n", "Groups\n",
       "ISPL: no InitStates section"},
      {"a cut text", "end Formulae\n", "",
       "ISPL line 55: the text ends early"},
  };
  for (const fault_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = good;
    // Only the first occurrence is replaced, so "Evaluation" changes in the section's heading and
    // not in its end line. The assertion stops the test if the writer no longer produces the text
    // to be damaged.
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << good;
    text.replace(at, c.from.size(), c.to);
    try {
      model::read_model_ispl(text);
      ADD_FAILURE() << "read without a fault";
    } catch (const model::model_error& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  // A leading comment does not hide ISPL, and leading blanks do not make JSON pass for it.
  EXPECT_TRUE(model::is_ispl_text("-- state s0\nAgent Environment"));
  EXPECT_FALSE(model::is_ispl_text(" \n{\"agents\": []}"));
}

} // namespace

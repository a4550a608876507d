// Model construction from the exact engine's final tableau and from the fast
// engine's explored graph: every satisfiable formula of the preselected list
// and of the exactness guard's corpus gets a model from each in which the
// model checker finds the formula true at the initial state.

#include "decision/Decision.hpp"
#include "formula/Parser_formula.hpp"
#include "model/Model_builder.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_shrink.hpp"
#include "model/Tableau_reading.hpp"
#ifdef VORN_FAST_ENGINE
#include "model/Explored_reading.hpp"
#include "solver/Fast_decision.hpp"
#endif

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace vorn;
namespace fs = std::filesystem;

const fs::path fixtures = VORN_FIXTURES;

struct named_formula {
  std::string name;
  std::string text;
};

std::vector<named_formula> test_formulas() {
  std::vector<named_formula> out;
  std::ifstream preselected(fixtures / "preselected.txt");
  std::string line;
  for (int n = 1; std::getline(preselected, line); ++n)
    out.push_back({"preselected " + std::to_string(n), line});
  std::ifstream corpus(fixtures / "guard" / "corpus.tsv");
  while (std::getline(corpus, line)) {
    std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      out.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return out;
}

struct model_outcome {
  bool satisfiable = false;
  std::size_t tableau_states = 0;
  std::size_t built_states = 0;
  std::size_t shrunk_states = 0;
  bool certified = false;
  std::string problem; // a construction error
  std::vector<std::uint64_t> initial_moves; // of the shrunk model
  std::size_t largest_vector_count = 0;     // over its states
};

// What the outcome records of the shrunk model, and whether it is
// certified.
void record_model(model_outcome& o, const model::game_model& small,
                  const formula_set& input) {
  o.shrunk_states = small.states.size();
  o.initial_moves = small.states[small.initial].moves;
  for (const model::model_state& st : small.states)
    o.largest_vector_count = std::max(o.largest_vector_count, st.next.size());
  o.certified = model::model_checker(small).states_where(input)[small.initial];
}

model_outcome model_of(const std::string& text) {
  model_outcome o;
  auto formulas = std::make_shared<formula_factory>();
  formula_set input = parser_formula::parse(text, *formulas);
  decision::result decided = decision::decide(formulas, input);
  o.satisfiable = decided.satisfiable;
  if (!o.satisfiable)
    return o;
  decided.run->tableau.for_each_vertex([&](vertex_id) { ++o.tableau_states; });
  try {
    const model::exact_tableau t = model::read_final_tableau(decided, input);
    model::game_model built = model::build_model(t.tableau);
    model::validate(built);
    o.built_states = built.states.size();
    model::game_model small = model::shrink(built);
    model::validate(small);
    record_model(o, small, input);
  } catch (const std::exception& e) {
    o.problem = e.what();
  }
  return o;
}

TEST(Model_construction, EverySatisfiableFormulaGetsACertifiedModel) {
  const std::vector<named_formula> formulas = test_formulas();
  ASSERT_GE(formulas.size(), 540u);
  std::size_t certified = 0, satisfiable = 0;
  for (const named_formula& f : formulas) {
    model_outcome o = model_of(f.text);
    if (!o.satisfiable)
      continue;
    ++satisfiable;
    if (!o.problem.empty()) {
      ADD_FAILURE() << f.name << " (" << f.text << "): " << o.problem;
      continue;
    }
    if (!o.certified)
      ADD_FAILURE() << f.name << " (" << f.text
                    << "): the formula does not hold at the initial state of "
                       "its model ("
                    << o.shrunk_states << " states)";
    else
      ++certified;
    // Shrinking never leaves more states than the final tableau has.
    if (f.name.rfind("preselected", 0) == 0) {
      EXPECT_LE(o.shrunk_states, o.tableau_states) << f.name;
    }
  }
  std::printf("%zu satisfiable formulas, %zu models certified\n", satisfiable,
              certified);
  EXPECT_GT(satisfiable, 300u);
}

#ifdef VORN_FAST_ENGINE
// The fast engine's model of a formula, shrunk; a construction error is
// told as the problem.
model_outcome fast_model_of(const std::string& text) {
  model_outcome o;
  formula_factory formulas;
  formula_set input = parser_formula::parse(text, formulas);
  const solver::closure c = solver::translate(input);
  const solver::fast_result r = solver::decide(c, true);
  o.satisfiable = r.satisfiable;
  if (!o.satisfiable)
    return o;
  try {
    const model::explored_tableau t =
        model::read_explored_tableau(*r.model, c, input);
    model::game_model built = model::build_model(t.tableau);
    model::validate(built);
    o.built_states = built.states.size();
    model::game_model small = model::shrink(built);
    model::validate(small);
    record_model(o, small, input);
  } catch (const std::exception& e) {
    o.problem = e.what();
  }
  return o;
}

TEST(Model_construction, TheFastEngineGivesACertifiedModelToo) {
  std::size_t satisfiable = 0;
  for (const named_formula& f : test_formulas()) {
    const model_outcome o = fast_model_of(f.text);
    if (!o.satisfiable)
      continue;
    ++satisfiable;
    if (!o.problem.empty())
      ADD_FAILURE() << f.name << " (" << f.text << "): " << o.problem;
    else
      EXPECT_TRUE(o.certified) << f.name << " (" << f.text << ")";
  }
  EXPECT_GT(satisfiable, 300u);
  // Each agent has a move for its own positive next-time formula and two
  // votes, by which it alone chooses either negative one: 3 moves each
  // here, not the 4 that every agent would have for every formula.
  const char* fan = "<<1>>X p /\\ <<2>>X q /\\ ~<<1>>X r /\\ ~<<2>>X s";
  formula_factory formulas;
  formula_set input = parser_formula::parse(fan, formulas);
  const solver::closure c = solver::translate(input);
  const solver::fast_result r = solver::decide(c, true);
  ASSERT_TRUE(r.satisfiable);
  const model::game_model m = model::build_model(
      model::read_explored_tableau(*r.model, c, input).tableau);
  EXPECT_EQ(m.states[m.initial].moves, (std::vector<std::uint64_t>{3, 3}));
  EXPECT_TRUE(model::model_checker(m).states_where(input)[m.initial]);
  // A successor that pursues an eventuality inside one that only holds it:
  // the vectors that pursue it must go to the former.
  const model_outcome pursued = fast_model_of(
      "p ; <<2>>G<<2,3>>G~<<1,3>>F<<3>>F(<<2,3>>X<<1>>G~(r/\\q)\\/r)");
  EXPECT_EQ(pursued.problem, "");
  EXPECT_TRUE(pursued.certified);
}

// <<i>>X pi for i = 1..k and ~<<i>>X qi for i = 1..m.
std::string next_fan(int k, int m) {
  std::string text;
  for (int i = 1; i <= k; ++i)
    text += (text.empty() ? "" : " /\\ ") + std::string("<<") +
            std::to_string(i) + ">>X p" + std::to_string(i);
  for (int i = 1; i <= m; ++i)
    text += " /\\ ~<<" + std::to_string(i) + ">>X q" + std::to_string(i);
  return text;
}

struct moves_case {
  std::string text;
  // The moves of the initial model state, when both engines start from
  // the same next-time formulas (else empty: not compared).
  std::vector<std::uint64_t> initial_moves;
  bool exact_too = true; // whether the exact engine decides it in time
};

// Formulas whose next-time requirements pull apart: positive formulas that
// no one move enforces together, negative ones that need different answers
// to each joint move of coalitions of one, several or no agents, empty
// coalitions, and eventualities pursued through the moves. Each gets a
// certified model from each engine, with the moves its formulas need.
TEST(Model_construction, ConflictingNextTimeFormulasGetCertifiedModels) {
  const std::vector<moves_case> cases = {
      // ~<<1>>X of the only agent is <<>>X ~(p /\ q): one move per formula.
      {"<<1>>X p /\\ <<1>>X q /\\ ~<<1>>X (p /\\ q)", {2}},
      {"<<1>>X p /\\ <<1>>X q /\\ ~<<1>>X (p /\\ q) /\\ <<2>>X r", {2, 2}},
      {"<<1,2>>X p /\\ ~<<1>>X p /\\ ~<<2>>X p", {3, 3}},
      {"<<1,2>>X p /\\ <<3>>X q /\\ ~<<1>>X p /\\ ~<<2>>X p /\\ "
       "~<<3>>X ~q /\\ ~<<1,3>>X (p /\\ q)",
       {5, 5, 2}},
      {"<<>>X p /\\ ~<<1>>X q /\\ ~<<2>>X ~q", {2, 2}},
      {"~<<>>X p /\\ ~<<>>X ~p /\\ ~<<>>X q /\\ <<1>>X r /\\ <<2>>X s",
       {4, 2}},
      // Four answers to agent 1, all by agent 2.
      {"~<<1>>X p /\\ ~<<1>>X ~p /\\ ~<<1>>X q /\\ ~<<1>>X ~q /\\ <<2>>X r",
       {1, 5}},
      {"<<1>>X p /\\ <<2>>X q /\\ ~<<1,2>>X (p /\\ q /\\ r) /\\ "
       "~<<3>>X s /\\ ~<<1,3>>X t",
       {2, 4, 3}},
      {"<<1>>F p /\\ ~<<1>>X p /\\ <<2>>G q /\\ ~<<2>>F r /\\ "
       "~<<1,2>>X ~q",
       {}},
      {"<<1>>G (~<<2>>X p /\\ ~<<2>>X ~p) /\\ <<2>>F q /\\ <<1,3>>X r",
       {4, 1, 2}},
      {"~<<1,2>>G p /\\ ~<<3>>G ~p /\\ <<1>>X p /\\ <<3>>X ~q", {}},
      // Three moves per agent where the tableau gives each n + 1 (fast) or
      // 2n (exact); for 8 agents, fewer vectors with two agents answering.
      {next_fan(5, 5), {3, 3, 3, 3, 3}},
      {next_fan(8, 8), {9, 9, 2, 2, 2, 2, 2, 2}, false},
  };
  for (const moves_case& c : cases) {
    std::vector<std::pair<const char*, model_outcome>> outcomes{
        {"fast", fast_model_of(c.text)}};
    if (c.exact_too)
      outcomes.push_back({"exact", model_of(c.text)});
    for (const auto& [engine, o] : outcomes) {
      SCOPED_TRACE(std::string(engine) + ": " + c.text);
      ASSERT_TRUE(o.satisfiable);
      EXPECT_EQ(o.problem, "");
      EXPECT_TRUE(o.certified);
      if (!c.initial_moves.empty()) {
        EXPECT_EQ(o.initial_moves, c.initial_moves);
      }
    }
  }
  // next_fan(8, 8): no state has more move vectors than the first, 9^2 2^6,
  // where the tableau's moves give it 9^8 (beyond what a model may have).
  EXPECT_EQ(fast_model_of(next_fan(8, 8)).largest_vector_count, 5184u);
}
#endif

// A formula set for which a model was once refused although the tableau
// was right to keep it: a negated always asks, for each move of its
// coalition, only one outcome that goes on towards its goal.
TEST(Model_construction, NegatedAlwaysNeedsOneOutcomePerCoalitionMove) {
  const char* text =
      "p ; <<2>>G<<2,3>>G~<<1,3>>F<<3>>F(<<2,3>>X<<1>>G~(r/\\q)\\/r)";
  model_outcome o = model_of(text);
  ASSERT_TRUE(o.satisfiable);
  EXPECT_EQ(o.problem, "");
  EXPECT_TRUE(o.certified);
}

} // namespace

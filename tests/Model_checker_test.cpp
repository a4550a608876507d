// The ATL model checker on hand-made game models whose truth values are
// worked out by hand.

#include "formula/Parser_formula.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_json.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn;
using namespace vorn::model;

// Matching pennies: in state 0 both agents show a side at once; the sides
// match (state 1) or not (state 2), which then stays so.
const char* const pennies = R"({"agents": [1, 2],
 "propositions": ["match"],
 "initial": 0,
 "states": [
  {"name": "play", "true": [], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "same", "true": ["match"], "moves": [1, 1], "next": [1]},
  {"name": "different", "true": [], "moves": [1, 1], "next": [2]}]})";

// p holds around the loop 0 -> 1 -> 2 -> 0; in state 2 agent 1 may leave
// the loop for state 3, where p never holds again.
const char* const loop_with_exit = R"({"agents": [1],
 "propositions": ["p"],
 "initial": 0,
 "states": [
  {"name": "a", "true": ["p"], "moves": [1], "next": [1]},
  {"name": "b", "true": ["p"], "moves": [1], "next": [2]},
  {"name": "c", "true": ["p"], "moves": [2], "next": [0, 3]},
  {"name": "out", "true": [], "moves": [1], "next": [3]}]})";

// From state 0 (p) the goal q (state 1) is reached when the two agents'
// moves agree; otherwise play falls into the trap 2 (neither p nor q).
const char* const breakable_until = R"({"agents": [1, 2],
 "propositions": ["p", "q"],
 "initial": 0,
 "states": [
  {"name": "try", "true": ["p"], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "goal", "true": ["q"], "moves": [1, 1], "next": [1]},
  {"name": "trap", "true": [], "moves": [1, 1], "next": [2]}]})";

// Agent 1 reaches q in two steps through state 1 (p); agent 2's moves never
// matter. Agent 1's other move in state 1 goes back to state 0.
const char* const two_steps = R"({"agents": [1, 2],
 "propositions": ["p", "q"],
 "initial": 0,
 "states": [
  {"name": "s0", "true": ["p"], "moves": [2, 3], "next": [1, 1, 1, 3, 3, 3]},
  {"name": "s1", "true": ["p"], "moves": [2, 1], "next": [2, 0]},
  {"name": "goal", "true": ["q"], "moves": [1, 1], "next": [2]},
  {"name": "trap", "true": [], "moves": [1, 1], "next": [3]}]})";

// No agents: one successor per state, a plain path 0 -> 1 -> 2 -> 2.
const char* const no_agents = R"({"agents": [],
 "propositions": ["p"],
 "initial": 0,
 "states": [
  {"name": "x", "true": [], "moves": [], "next": [1]},
  {"name": "y", "true": ["p"], "moves": [], "next": [2]},
  {"name": "z", "true": [], "moves": [], "next": [2]}]})";

struct truth_case {
  const char* model;
  const char* formula;
  std::vector<bool> holds; // by state
};

const std::vector<truth_case> truth_cases{
    // Neither agent alone can force a match, both together can.
    {pennies, "<<1>>X match", {false, true, false}},
    {pennies, "<<2>>X match", {false, true, false}},
    {pennies, "<<1,2>>X match", {true, true, false}},
    {pennies, "<<2,1>>X ~match", {true, false, true}},
    {pennies, "<<>>X match \\/ <<>>X ~match", {false, true, true}},
    {pennies, "~<<1>>X match /\\ ~<<2>>X match", {true, false, true}},
    {pennies, "<<1>>F match", {false, true, false}},
    {pennies, "<<1,2>>F match", {true, true, false}},
    {pennies, "<<1>>G ~match", {false, false, true}},
    {pennies, "<<1,2>>G ~match", {true, false, true}},
    // A G that fails only after going round a loop.
    {loop_with_exit, "<<>>G p", {false, false, false, false}},
    {loop_with_exit, "<<1>>G p", {true, true, true, false}},
    {loop_with_exit, "<<>>X <<>>X p", {true, false, false, false}},
    {loop_with_exit, "<<>>F ~p", {false, false, false, true}},
    {loop_with_exit, "<<1>>F ~p", {true, true, true, true}},
    {loop_with_exit, "~<<1>>G p", {false, false, false, true}},
    // A U that the other agent can break.
    {breakable_until, "<<1>>p U q", {false, true, false}},
    {breakable_until, "<<2>>p U q", {false, true, false}},
    {breakable_until, "<<>>p U q", {false, true, false}},
    {breakable_until, "<<1,2>>p U q", {true, true, false}},
    {breakable_until, "~<<1>>p U q", {true, false, true}},
    {breakable_until, "<<1,2>>p U (~p /\\ ~q)", {true, false, true}},
    // A U that needs two steps; the second agent cannot stop it.
    {two_steps, "<<1>>p U q", {true, true, true, false}},
    {two_steps, "<<1>>X q", {false, true, true, false}},
    {two_steps, "<<1>>X <<1>>X q", {true, true, true, false}},
    {two_steps, "<<2>>F q", {false, false, true, false}},
    {two_steps, "<<2>>G p", {false, false, false, false}},
    {two_steps, "<<1>>G p", {true, true, false, false}},
    {two_steps, "<<1>>F <<2>>G ~p", {true, true, true, true}},
    // Without agents every coalition is empty and the path is fixed.
    {no_agents, "<<>>X p", {true, false, false}},
    {no_agents, "<<>>F p", {true, true, false}},
    {no_agents, "<<>>G ~p", {false, false, true}},
    {no_agents, "<<>>~p U p", {true, true, false}},
    {no_agents, "p -> <<>>X ~p", {true, true, true}},
};

class Model_checker : public vorn::test_support::Formula_fixture {};

TEST_F(Model_checker, TruthValuesWorkedOutByHand) {
  for (const truth_case& c : truth_cases) {
    SCOPED_TRACE(c.formula);
    game_model m = read_model_json(c.model);
    model_checker checker(m);
    EXPECT_EQ(checker.states_where(parse(c.formula)), c.holds);
  }
}

TEST_F(Model_checker, SetOfFormulasHoldsWhereEveryMemberHolds) {
  game_model m = read_model_json(two_steps);
  model_checker checker(m);
  EXPECT_EQ(checker.states_where(parse("p ; <<1>>X q")),
            (state_set{false, true, false, false}));
  EXPECT_TRUE(checker.holds_initially(T()));
  EXPECT_FALSE(checker.holds_initially(P("q")));
}

TEST_F(Model_checker, PropositionTheModelDoesNotListIsFalseEverywhere) {
  game_model m = read_model_json(pennies);
  model_checker checker(m);
  EXPECT_EQ(checker.states_where(parse("r")),
            (state_set{false, false, false}));
  EXPECT_EQ(checker.states_where(parse("<<1,2>>G ~r")),
            (state_set{true, true, true}));
}

TEST_F(Model_checker, AgentMissingFromTheModelIsNamed) {
  game_model m = read_model_json(pennies);
  model_checker checker(m);
  try {
    checker.states_where(parse("p /\\ <<1>>F <<2,3>>X p"));
    FAIL() << "no error";
  } catch (const unknown_agent_error& e) {
    EXPECT_STREQ(e.what(), "agent 3 of the formula is not an agent of the "
                           "model (its agents: 1, 2)");
  }
  game_model bare = read_model_json(no_agents);
  model_checker bare_checker(bare);
  EXPECT_THROW(bare_checker.states_where(parse("<<0>>X p")),
               unknown_agent_error);
}

// A long path needs as many rounds of the fixpoint as it has states: each
// state is decided only after its successor.
TEST_F(Model_checker, EventualityAtTheEndOfALongPath) {
  game_model m;
  m.agents = {1};
  m.propositions = {"p"};
  const std::size_t n = 2000;
  // Agent 1 moves on (move 0) or stays (move 1); p holds at the end.
  for (std::size_t s = 0; s < n; ++s)
    m.states.push_back({"s" + std::to_string(s),
                        s + 1 == n ? std::vector<std::size_t>{0}
                                   : std::vector<std::size_t>{},
                        {2},
                        {s + 1 == n ? s : s + 1, s}});
  validate(m);
  model_checker checker(m);
  const state_set& agent_can = checker.states_where(
      parse("<<1>>F p").smallest());
  EXPECT_EQ(agent_can, state_set(n, true));
  const state_set& fate = checker.states_where(
      parse("<<>>F p").smallest());
  EXPECT_FALSE(fate[0]);
  EXPECT_FALSE(fate[n - 2]);
  EXPECT_TRUE(fate[n - 1]);
  const state_set& stays = checker.states_where(
      parse("<<1>>G ~p").smallest());
  EXPECT_TRUE(stays[n - 2]); // agent 1 stays short of the end for ever
  EXPECT_FALSE(stays[n - 1]);
}

} // namespace

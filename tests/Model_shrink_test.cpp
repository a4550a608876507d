// Shrinking game models: unreachable states go, states that no formula can
// tell apart merge, and what formulas say at the initial state stays.

#include "formula/Parser_formula.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_json.hpp"
#include "model/Model_shrink.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn;
using namespace vorn::model;

struct shrink_case {
  const char* what;
  const char* model;
  // The shrunk model: its states' names, and their successor lists.
  std::vector<std::string> names;
  // The numbers are positions in names, not the state numbers of the model text.
  std::vector<std::vector<state_index>> next;
};

// In the second case a, b and c agree in p and move counts and lead only to one another, so one
// state with {0, 0} remains. The long chain needs repeated splitting: p parts d from the rest,
// then c differs by leading to d, b by leading to c, and a by leading to b, which leaves e alone.
// In the last case root keeps two successors, {1, 1}, since merging states does not lower a move
// count. In these cases a merged state bears the name of its member that comes first in the text.
const std::vector<shrink_case> shrink_cases{
    {"unreachable states go; the initial state becomes state 0",
     R"({"agents": [1], "propositions": ["p"], "initial": 2, "states": [
       {"name": "lost", "true": [], "moves": [1], "next": [2]},
       {"name": "b", "true": [], "moves": [1], "next": [2]},
       {"name": "a", "true": ["p"], "moves": [1], "next": [1]}]})",
     {"a", "b"},
     {{1}, {0}}},
    {"a chain of equal states becomes one state with a loop",
     R"({"agents": [1], "propositions": ["p"], "initial": 0, "states": [
       {"name": "a", "true": ["p"], "moves": [2], "next": [1, 1]},
       {"name": "b", "true": ["p"], "moves": [2], "next": [2, 1]},
       {"name": "c", "true": ["p"], "moves": [2], "next": [2, 2]}]})",
     {"a"},
     {{0, 0}}},
    {"the same successors in another vector order keep states apart",
     R"({"agents": [1], "propositions": ["p"], "initial": 0, "states": [
       {"name": "a", "true": [], "moves": [2], "next": [1, 2]},
       {"name": "b", "true": [], "moves": [2], "next": [3, 4]},
       {"name": "c", "true": [], "moves": [2], "next": [4, 3]},
       {"name": "yes", "true": ["p"], "moves": [1], "next": [3]},
       {"name": "no", "true": [], "moves": [1], "next": [4]}]})",
     {"a", "b", "c", "yes", "no"},
     {{1, 2}, {3, 4}, {4, 3}, {3}, {4}}},
    {"other move counts keep states apart",
     R"({"agents": [1], "propositions": [], "initial": 0, "states": [
       {"name": "a", "true": [], "moves": [1], "next": [1]},
       {"name": "b", "true": [], "moves": [2], "next": [0, 0]}]})",
     {"a", "b"},
     {{1}, {0, 0}}},
    {"as many true propositions, but others, keep states apart",
     R"({"agents": [1], "propositions": ["p", "q"], "initial": 0, "states": [
       {"name": "a", "true": ["p"], "moves": [1], "next": [1]},
       {"name": "b", "true": ["q"], "moves": [1], "next": [2]},
       {"name": "c", "true": ["p"], "moves": [1], "next": [1]}]})",
     {"a", "b"},
     {{1}, {0}}},
    {"a difference far down the line splits every state before it",
     R"({"agents": [], "propositions": ["p"], "initial": 0, "states": [
       {"name": "a", "true": [], "moves": [], "next": [1]},
       {"name": "b", "true": [], "moves": [], "next": [2]},
       {"name": "c", "true": [], "moves": [], "next": [3]},
       {"name": "d", "true": ["p"], "moves": [], "next": [4]},
       {"name": "e", "true": [], "moves": [], "next": [4]}]})",
     {"a", "b", "c", "d", "e"},
     {{1}, {2}, {3}, {4}, {4}}},
    {"two branches that look alike merge",
     R"({"agents": [1, 2], "propositions": ["p"], "initial": 0, "states": [
       {"name": "root", "true": [], "moves": [1, 2], "next": [1, 2]},
       {"name": "left", "true": ["p"], "moves": [1, 1], "next": [3]},
       {"name": "right", "true": ["p"], "moves": [1, 1], "next": [4]},
       {"name": "left end", "true": [], "moves": [1, 1], "next": [3]},
       {"name": "right end", "true": [], "moves": [1, 1], "next": [4]}]})",
     {"root", "left", "left end"},
     {{1, 1}, {2}, {2}}},
};

class Model_shrink : public vorn::test_support::Formula_fixture {};

TEST_F(Model_shrink, DropsAndMergesStates) {
  for (const shrink_case& c : shrink_cases) {
    SCOPED_TRACE(c.what);
    game_model small = shrink(read_model_json(c.model));
    // The comparisons below cover only the initial state, names and successors, so the shrunk
    // model must also pass validate without an exception.
    EXPECT_NO_THROW(validate(small));
    // The first case starts at state 2 in its text, so shrinking has to renumber states and not
    // just drop some.
    EXPECT_EQ(small.initial, 0u);
    // Collected into whole vectors, a wrong number of states shows as a mismatch, with no index
    // that could go out of range.
    std::vector<std::string> names;
    std::vector<std::vector<state_index>> next;
    for (const model_state& st : small.states) {
      names.push_back(st.name);
      next.push_back(st.next);
    }
    EXPECT_EQ(names, c.names);
    EXPECT_EQ(next, c.next);
  }
}

// Every formula keeps its truth value at the initial state.
TEST_F(Model_shrink, FormulasKeepTheirValueAtTheInitialState) {
  // Only the last case has agent 2, and one case has no agents at all, so some of these formulas
  // name an agent that the model lacks. The formulas p and <<>>F p name none.
  const std::vector<const char*> formulas{
      "p",           "<<1>>X p",        "<<2>>X p",        "<<1,2>>X p",
      "<<>>F p",     "<<1>>G ~p",       "<<1>>~p U p",   "~<<2>>F p",
      "<<1>>X <<>>X ~p", "<<1,2>>G (p \\/ <<1>>X p)"};
  for (const shrink_case& c : shrink_cases) {
    SCOPED_TRACE(c.what);
    game_model big = read_model_json(c.model);
    game_model small = shrink(big);
    model_checker before(big), after(small);
    // -1 for a formula with an agent that the model lacks.
    auto initial_value = [](model_checker& c, const game_model& m,
                            const formula_set& f) {
      try {
        // The result is indexed by state number, so the checker and m must belong together: the
        // first case is looked up at 2 in big and at 0 in small.
        return c.states_where(f)[m.initial] ? 1 : 0;
      } catch (const unknown_agent_error&) {
        // Kept apart from false: if shrinking lost an agent, big would give 0 or 1 and small -1,
        // and the comparison would fail.
        return -1;
      }
    };
    for (const char* text : formulas) {
      SCOPED_TRACE(text);
      formula_set f = parse(text);
      // In the first case p gives 1 on both sides, <<1>>X p gives 0 because a leads only to b, and
      // <<2>>X p gives -1.
      EXPECT_EQ(initial_value(before, big, f), initial_value(after, small, f));
    }
  }
}

} // namespace

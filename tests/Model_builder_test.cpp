// Model construction on small hand-made final tableaux: the choice among
// the states of a successor prestate follows the ranks of the pursued
// eventuality, and a state that cannot realise its eventuality is named.

#include "formula/Parser_formula.hpp"
#include "model/Model_builder.hpp"
#include "model/Model_checker.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <span>

namespace {

using namespace vorn;
using namespace vorn::model;

// Prestates are numbered by hand: the same number for the same set and
// states.
tableau_successor successor(std::size_t number,
                            std::span<const std::uint64_t> vectors,
                            std::vector<std::size_t> states) {
  return {number, vectors, std::move(states)};
}

// The tableaux here have one agent: `moves` are its moves.
tableau_state state(const char* name, const formula_set& formulae,
                    std::span<const formula> eventualities, std::uint64_t moves,
                    std::vector<tableau_successor> successors) {
  return {name, formulae, eventualities, {moves}, std::move(successors)};
}

class Model_builder : public test_support::Formula_fixture {
protected:
  formula parsed(const char* text) const { return parse(text).smallest(); }

  formula_set set_of(std::initializer_list<const char*> texts) const {
    formula_set s;
    for (const char* t : texts)
      s = s.insert(parsed(t));
    return s;
  }

  // The lists the tableaux view: eventualities and move vectors.
  const std::vector<formula> eventually{parsed("<<1>>F p")};
  const std::vector<formula> nothing;
  const std::vector<std::uint64_t> move0{0}, move1{1};

  // One agent wants p eventually. S1 and S2 hold the eventuality without
  // p; S3 holds p. Agent 1's move 0 carries the eventuality into a prestate
  // whose states are S1, S2 and S3 (in that order); move 1 leads to S4,
  // which holds nothing of it. S2 reaches p only through S1.
  final_tableau eventually_p(bool s3_survives) const {
    const formula_set pending =
        set_of({"<<1>>F p", "~p", "<<1>>X <<1>>F p"});
    const formula_set carried = set_of({"<<1>>F p"});
    final_tableau t;
    t.agents = {1};
    t.input = carried;
    std::vector<std::size_t> candidates{0, 1};
    if (s3_survives)
      candidates.push_back(2);
    const formula_set q = set_of({"q"});
    const tableau_successor to_s4 = successor(1, move1, {3});
    const tableau_successor stay = successor(1, move0, {3});
    t.states = {
        state("S1", pending, eventually, 2,
              {successor(0, move0, candidates), to_s4}),
        state("S2", pending, eventually, 2,
              {successor(2, move0, {0}), to_s4}),
        state("S3", set_of({"<<1>>F p", "p"}), eventually, 1, {stay}),
        state("S4", q, nothing, 1, {stay})};
    t.initial = {1}; // S2
    return t;
  }
};

TEST_F(Model_builder, SuccessorsFollowTheRanksOfThePursuedEventuality) {
  game_model m = build_model(eventually_p(true));
  validate(m);
  // S2 pursues the eventuality through S1 (rank 1) to S3 (rank 0), never
  // looping on S1 or going back to S2, which would let agent 1 wait for ever.
  const model_state& start = m.states[m.initial];
  EXPECT_EQ(start.name, "S2.0");
  const model_state& next = m.states[start.next[0]];
  EXPECT_EQ(next.name, "S1.0");
  EXPECT_EQ(m.states[next.next[0]].name, "S3");
  EXPECT_EQ(m.states[start.next[1]].name, "S4");
  EXPECT_EQ(m.propositions, (std::vector<std::string>{"p"}));
  model_checker checker(m);
  EXPECT_TRUE(checker.holds_initially(parsed("<<1>>F p")));
  EXPECT_FALSE(checker.holds_initially(parsed("<<>>F p")));
}

// The coalition needs one move all of whose outcomes go on towards p, not
// every move: S1 holds <<1>>F p; agent 1's move 0 leads to S2, which holds
// p, and its move 1 leads back to S1 through another prestate that carries
// the eventuality too. S1 is realised by move 0 alone.
TEST_F(Model_builder, OneMoveOfTheCoalitionSuffices) {
  const formula_set pending = set_of({"<<1>>F p", "~p", "<<1>>X <<1>>F p"});
  const formula_set carried = set_of({"<<1>>F p"});
  const formula_set done = set_of({"<<1>>F p", "p"});
  final_tableau t;
  t.agents = {1};
  t.input = carried;
  t.states = {
      state("S1", pending, eventually, 2,
            {successor(0, move0, {1}), successor(1, move1, {0})}),
      state("S2", done, eventually, 1,
            {successor(2, move0, {1})})};
  t.initial = {0};
  game_model m = build_model(t);
  validate(m);
  const model_state& start = m.states[m.initial];
  EXPECT_EQ(start.name, "S1.0");
  EXPECT_EQ(m.states[start.next[0]].name, "S2");
  EXPECT_TRUE(model_checker(m).holds_initially(parsed("<<1>>F p")));
}

TEST_F(Model_builder, UnrealisableEventualityIsNamed) {
  try {
    build_model(eventually_p(false));
    FAIL() << "no error";
  } catch (const construction_error& e) {
    EXPECT_STREQ(e.what(), "the state S2 holds the eventuality <<1>>Fp but "
                           "no choice of successors realises it");
  }
  final_tableau none = eventually_p(true);
  none.initial.clear();
  EXPECT_THROW(build_model(none), construction_error);
}

} // namespace

// The fast engine: the exact engine's verdict on every formula of the guard
// corpus, the preselected formulas and the semantic cases; the one-step rule
// of coalition logic on its own; decisions on two threads at once; the
// index that shares vertices by content; the store of forbidden atom sets;
// the formula sets that leave no choice.

#include "Test_support.hpp"
#include "embed/Vorn_embed.hpp"
#include "formula/Parser_formula.hpp"
#include "solver/Content_index.hpp"
#include "solver/Fast_decision.hpp"
#include "solver/Forbidden_sets.hpp"
#include "solver/Forced_atoms.hpp"
#include "solver/Successor_obligations.hpp"
#include "problems/Formula_generator.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vorn;
using namespace vorn::test_support;
namespace fs = std::filesystem;

const fs::path fixtures = VORN_FIXTURES;

embed::verdict fast_verdict(const std::string& text) {
  embed::decide_options fast;
  fast.which = embed::engine::fast;
  return embed::decide(text, fast).outcome;
}

// Both engines on every formula; the failure names the formula.
void expect_same_verdicts(const std::vector<std::string>& formulas) {
  for (const std::string& f : formulas) {
    SCOPED_TRACE(f);
    const embed::decision exact = embed::decide(f);
    ASSERT_NE(exact.outcome, embed::verdict::error);
    EXPECT_EQ(fast_verdict(f), exact.outcome);
  }
}

std::vector<std::string> lines_of_file(const fs::path& file, bool tabbed) {
  std::ifstream in(file);
  std::vector<std::string> out;
  std::string line;
  while (std::getline(in, line)) {
    if (tabbed) {
      std::size_t tab = line.find('\t');
      if (tab == std::string::npos)
        continue;
      line = line.substr(tab + 1);
    }
    if (!line.empty())
      out.push_back(line);
  }
  return out;
}

TEST(FastEngine, AgreesWithTheExactEngineOnTheGuardCorpus) {
  auto formulas = lines_of_file(fixtures / "guard" / "corpus.tsv", true);
  ASSERT_EQ(formulas.size(), 501u);
  expect_same_verdicts(formulas);
}

TEST(FastEngine, AgreesWithTheExactEngineOnThePreselectedFormulas) {
  auto formulas = lines_of_file(fixtures / "preselected.txt", false);
  ASSERT_EQ(formulas.size(), 42u);
  expect_same_verdicts(formulas);
}

// Known verdicts, each a point where the logic is easy to get wrong: the
// agents are exactly those of the input, the grand coalition's negated
// next-time formula, eventualities of both kinds, empty coalitions.
TEST(FastEngine, DecidesTheSemanticCases) {
  struct Case {
    const char* text;
    bool satisfiable;
  };
  const Case cases[] = {
      {"p", true},
      {"p /\\ ~p", false},
      {"(p/\\q) /\\ <<1>>G~(p /\\ q)", false},
      {"<<1>>Gp /\\ ~<<2>>F<<1>>Gp", false},
      {"<<1>>Xp /\\ ~<<1>>Xp", false},
      {"~<<1,2>>Xp /\\ <<1>>Gp", false},
      {"~<<1,2>>Xp /\\ <<1,2,3>>Gp", true},
      {"<<1,2,3>>G<<2,3>>G(p/\\q) /\\ <<4>>X~p", false},
      {"<<1>>G~q /\\<<2>>pUq", false},
      {"<<1>>Gp /\\ ~<<1,2>>Gp", false},
      {"~(<<1>>Gp \\/ <<1>>G~p)", true},
      {"~<<1>>pU~<<2>>qUr", true},
      {"<<>>G<<>>p U q", true},
      {"<<1>>p U q \\/ ~<<1>>Gq", true},
      // Over agents {1, 2} the grand coalition decides every outcome.
      {"~<<1,2>>Xp /\\ ~<<1,2>>X~p", false},
      {"~<<1,2>>Xp /\\ ~<<1,2>>X~p /\\ <<3>>Xq", true},
      // Disjoint coalitions combine; overlapping ones need not.
      {"<<1>>Xp /\\ <<2>>X~p", false},
      {"<<1>>Xp /\\ <<1,2>>X~p", true},
      {"<<1>>Xp /\\ <<1>>Xq /\\ ~<<1>>X(p /\\ q)", true},
      {"<<1>>Xp /\\ ~<<2>>Xp", true},
      {"<<1>>Xp /\\ ~<<1,2>>Xp", false},
      {"<<>>Xp /\\ ~<<1>>Xp", false},
      // Eventualities that can never be met.
      {"<<1>>Fp /\\ <<>>G~p", false},
      {"~<<1>>Gp /\\ <<>>Gp", false},
      {"<<1>>F p /\\ <<2>>G ~p", false},
      {"<<1>>F p /\\ <<1,2>>G ~p", true},
      {"<<1,2>>F p /\\ <<1,2>>G ~p /\\ <<3>>X q", true},
      {"<<>>G (<<1>>Fp) /\\ <<>>G(~p \\/ <<2>>X~p)", true},
      // Only the moves that pursue an eventuality must realise it: agent 1
      // keeps p by one move, agents 1 and 2 reach ~p by another.
      {"<<1>>G ((<<1,2>>F ~p) /\\ p)", true},
      {"<<1>>G (~<<2>>G p /\\ p)", true},
      {"<<1>>G (~<<1>>G p /\\ p)", false},
  };
  std::vector<std::string> formulas;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    formulas.push_back(c.text);
    EXPECT_EQ(fast_verdict(c.text), c.satisfiable
                                        ? embed::verdict::satisfiable
                                        : embed::verdict::unsatisfiable);
  }
  expect_same_verdicts(formulas);
}

// The CTL families at sizes both engines reach, and past them: a counter
// whose states die one after another along a path of 2^n (n = 11: the SAT
// solver starts afresh on the way), and the counter's models, which need
// exactly one state per count.
TEST(FastEngine, DecidesTheCtlFamilies) {
  const std::vector<std::string> both{
      vorn::problems::ctl_counter(2), vorn::problems::ctl_counter_unsat(2), vorn::problems::afeg(1),
      vorn::problems::afeg(2),        vorn::problems::egaf(1),              vorn::problems::egaf(2),
      vorn::problems::limclos(1),     vorn::problems::limclos(2)};
  expect_same_verdicts(both);
  const struct {
    std::string text;
    embed::verdict expected;
  } large[] = {
      {vorn::problems::ctl_counter_unsat(11), embed::verdict::unsatisfiable},
      {vorn::problems::afeg(5), embed::verdict::unsatisfiable},
      {vorn::problems::egaf(5), embed::verdict::satisfiable},
      {vorn::problems::limclos(3), embed::verdict::unsatisfiable},
  };
  for (const auto& c : large) {
    SCOPED_TRACE(c.text.substr(0, 80));
    EXPECT_EQ(fast_verdict(c.text), c.expected);
  }
  embed::decide_options fast;
  fast.which = embed::engine::fast;
  fast.with_model = true;
  for (long bits : {1L, 3L, 11L}) {
    SCOPED_TRACE(bits);
    const embed::decision d = embed::decide(vorn::problems::ctl_counter(bits), fast);
    ASSERT_EQ(d.outcome, embed::verdict::satisfiable);
    ASSERT_TRUE(d.model.has_value()) << d.model_problem;
    EXPECT_TRUE(d.model->certified);
    EXPECT_EQ(d.model->model.states.size(), std::size_t{1} << bits);
  }
}

// What the engine explores on three CTL families, which once blew up: on
// afeg, states that postponed an eventuality they could fulfil died one
// by one (afeg 13: 25,696 states); on ctl_counter, the walk trusted a
// conjunction's variable and built states with contradictory next-time
// formulas, which then died (ctl_counter 10: 8 of 2,056); on limclos,
// every obligation of every state was asked for its states, where one per
// state is enough to refute it (limclos 7: 19,052 states), and no inner
// level was refuted before the outermost one (5,337 states with one
// obligation per state).
TEST(FastEngine, ExploresOnlyTheStatesTheCtlFamiliesNeed) {
  embed::decide_options fast;
  fast.which = embed::engine::fast;
  const struct {
    std::string what, text;
    embed::verdict expected;
    std::uint64_t most_states, most_eliminated;
  } cases[] = {
      {"afeg 6", vorn::problems::afeg(6), embed::verdict::unsatisfiable, 3 * 6 + 3,
       3 * 6 + 3},
      {"afeg 13", vorn::problems::afeg(13), embed::verdict::unsatisfiable, 3 * 13 + 3,
       3 * 13 + 3},
      {"ctl_counter 6", vorn::problems::ctl_counter(6), embed::verdict::satisfiable,
       2 << 6, 0},
      {"ctl_counter 10", vorn::problems::ctl_counter(10), embed::verdict::satisfiable,
       2 << 10, 0},
      {"limclos 7", vorn::problems::limclos(7), embed::verdict::unsatisfiable, 4000,
       4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const embed::decision d = embed::decide(c.text, fast);
    EXPECT_EQ(d.outcome, c.expected);
    EXPECT_LE(d.figures.states, c.most_states);
    EXPECT_LE(d.figures.eliminated, c.most_eliminated);
  }
}

TEST(FastEngine, ReportsTheParsersFailures) {
  embed::decide_options fast;
  fast.which = embed::engine::fast;
  for (const char* text : {"p /\\", "p $ q", ""}) {
    SCOPED_TRACE(text);
    const embed::decision exact = embed::decide(text);
    const embed::decision d = embed::decide(text, fast);
    EXPECT_EQ(d.outcome, embed::verdict::error);
    EXPECT_EQ(d.error_message, exact.error_message);
    ASSERT_TRUE(d.failure && exact.failure);
    EXPECT_EQ(d.failure->offset, exact.failure->offset);
    EXPECT_EQ(d.failure->expected, exact.failure->expected);
  }
}

TEST(FastEngine, ReportsItsFigures) {
  embed::decide_options fast;
  fast.which = embed::engine::fast;
  const embed::decision d = embed::decide("<<1>>Xp /\\ <<2>>X~p", fast);
  EXPECT_EQ(d.used, embed::engine::fast);
  EXPECT_EQ(d.outcome, embed::verdict::unsatisfiable);
  EXPECT_GE(d.figures.sat_calls, 2u); // the initial set, then its successor
  EXPECT_GE(d.figures.prestates, 2u);
  EXPECT_GE(d.figures.eliminated, 1u);
  EXPECT_EQ(d.counts.pretableau_states, 0u);
}

// Formulas are read on this thread; the two decisions then run at once.
TEST(FastEngine, DecidesOnTwoThreadsAtOnce) {
  const std::vector<std::string> texts = {
      "<<1>>F p1 /\\ <<2>>F p2 /\\ <<3>>F p3 /\\ <<1>>G ~(p1 /\\ p2)",
      "<<1,2>>G <<2,3>>G <<1,2>>G (p /\\ q) /\\ <<3>>X ~p",
      "<<1>>X(a \\/ b) /\\ <<2>>X(a \\/ c) /\\ <<3>>X(b \\/ c) /\\ "
      "<<>>G(~(a /\\ b) /\\ ~(a /\\ c) /\\ ~(b /\\ c))",
      "~<<1>>G p /\\ <<>>G(p \\/ q) /\\ <<2>>q U r",
  };
  formula_factory formulas;
  std::vector<solver::closure> closures;
  for (const auto& t : texts)
    closures.push_back(solver::translate(parser_formula::parse(t, formulas)));
  std::vector<bool> sequential;
  for (const auto& c : closures)
    sequential.push_back(solver::decide(c).satisfiable);
  for (std::size_t i = 0; i < closures.size(); ++i)
    for (std::size_t j = i; j < closures.size(); ++j) {
      bool first = false, second = false;
      std::thread a([&] { first = solver::decide(closures[i]).satisfiable; });
      std::thread b([&] { second = solver::decide(closures[j]).satisfiable; });
      a.join();
      b.join();
      EXPECT_EQ(first, sequential[i]) << texts[i];
      EXPECT_EQ(second, sequential[j]) << texts[j];
    }
}

// The successor sets of one state, as sorted lists of body texts.
std::vector<std::vector<std::string>> obligations_of(const std::string& text) {
  formula_factory formulas;
  const solver::closure c =
      solver::translate(parser_formula::parse(text, formulas));
  std::vector<std::int32_t> nexts;
  for (std::int32_t id : c.input) {
    solver::node_kind k = c.nodes[static_cast<std::size_t>(id)].kind;
    if (k == solver::node_kind::next || k == solver::node_kind::next_dual)
      nexts.push_back(id);
  }
  std::vector<std::vector<std::string>> out;
  auto name = [&](std::int32_t id) {
    const solver::node& n = c.nodes[static_cast<std::size_t>(id)];
    return std::string(n.positive ? "" : "~") +
           c.proposition_names[n.proposition];
  };
  for (const auto& o : solver::successor_obligations(c, nexts)) {
    std::vector<std::string> bodies;
    for (std::int32_t f : o.formulas)
      bodies.push_back(name(f));
    std::sort(bodies.begin(), bodies.end());
    out.push_back(bodies);
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SuccessorObligations, FollowTheOneStepRule) {
  using sets = std::vector<std::vector<std::string>>;
  // Disjoint coalitions join one family; the empty coalition joins all.
  EXPECT_EQ(obligations_of("<<1>>Xa ; <<2>>Xb ; <<>>Xc"),
            (sets{{"a", "b", "c"}}));
  // Overlapping coalitions give one family each.
  EXPECT_EQ(obligations_of("<<1>>Xa ; <<1,2>>Xb"), (sets{{"a"}, {"b"}}));
  // A negative formula takes the families inside its coalition; a family
  // that no negative formula can join stands alone.
  EXPECT_EQ(obligations_of("<<1>>Xa ; <<2>>Xb ; ~<<1,3>>Xc"),
            (sets{{"a", "b"}, {"a", "~c"}}));
  // A family that a negative formula can join is not needed alone.
  EXPECT_EQ(obligations_of("<<1>>Xa ; ~<<1>>Xb"), (sets{{"a", "~b"}}));
  // Without positive formulas, each negative one stands alone.
  EXPECT_EQ(obligations_of("~<<1>>Xa ; ~<<2>>Xb"), (sets{{"~a"}, {"~b"}}));
  // Formulas of one coalition never share a family: one of each per family,
  // in every combination, with and without a negative formula.
  EXPECT_EQ(obligations_of("<<1>>Xa ; <<1>>Xb ; <<2>>Xc ; <<2>>Xd"),
            (sets{{"a", "c"}, {"a", "d"}, {"b", "c"}, {"b", "d"}}));
  EXPECT_EQ(obligations_of("<<1>>Xa ; <<1>>Xb ; <<2>>Xc ; ~<<1>>Xd"),
            (sets{{"a", "c"}, {"a", "~d"}, {"b", "c"}, {"b", "~d"}}));
  // No next-time formula: some successor must still exist.
  EXPECT_EQ(obligations_of("p"), (sets{{}}));
}

// A successor that pursues an eventuality (its body demanded by the
// eventuality's own unfolding) may be inside another that holds the
// eventuality only by another demand: it is kept, for only it must realise
// the eventuality. Here agent 1 cannot keep p for ever (the unfolding
// ~<<1>>X of ~<<1>>G p), and agents 2, 3 cannot keep p for ever while they
// enforce q.
TEST(SuccessorObligations, KeepThoseThatPursueAnEventuality) {
  formula_factory formulas;
  const solver::closure c = solver::translate(parser_formula::parse(
      "~<<1>>X<<1>>G p ; ~<<2,3>>X<<1>>G p ; <<2,3>>X q", formulas));
  ASSERT_EQ(c.eventualities.size(), 1u);
  const std::int32_t eventuality = c.eventualities[0].node;
  const std::int32_t unfolding =
      c.nodes[static_cast<std::size_t>(eventuality)].unfolding;
  const auto obligations = solver::successor_obligations(c, c.input);
  ASSERT_EQ(obligations.size(), 2u);
  std::size_t pursuing = 0;
  for (const auto& o : obligations)
    for (std::size_t i = 0; i < o.formulas.size(); ++i)
      if (o.formulas[i] == eventuality && o.demanded_by[i] == unfolding) {
        ++pursuing;
        EXPECT_EQ(o.formulas.size(), 1u); // the eventuality alone
      }
  EXPECT_EQ(pursuing, 1u);
}

// The search shares prestates and states through this index: each content
// finds its own vertex, with the hashes as they are and with one hash for
// all (every lookup probes past the others), as the table grows, and a
// content that was never added finds none.
TEST(ContentIndex, FindsEachVertexByItsContent) {
  std::vector<std::vector<std::int32_t>> contents = {{}, {0}, {1}, {0, 1},
                                                     {1, 0}, {0, 1, 2}};
  for (std::int32_t i = 2; i < 200; ++i)
    contents.push_back({i, -i});
  const std::vector<std::int32_t> absent = {0, 2};
  const auto content_of =
      [&](std::uint32_t v) -> std::span<const std::int32_t> {
    return contents[v];
  };
  for (bool one_hash : {false, true}) {
    SCOPED_TRACE(one_hash ? "one hash" : "own hashes");
    const auto hash_of = [&](std::span<const std::int32_t> c) {
      return one_hash ? std::uint64_t{7} : solver::content_index::hash(c);
    };
    solver::content_index index;
    for (std::uint32_t v = 0; v < contents.size(); ++v) {
      EXPECT_FALSE(index.find(contents[v], hash_of(contents[v]), content_of));
      index.insert(v, hash_of(contents[v]));
    }
    for (std::uint32_t v = 0; v < contents.size(); ++v)
      EXPECT_EQ(index.find(contents[v], hash_of(contents[v]), content_of), v);
    EXPECT_FALSE(index.find(absent, hash_of(absent), content_of));
  }
}

// The facts a search learns are looked up by subset: a state holding all
// atoms of a stored set is met, whatever else it holds; one holding only a
// prefix of a set, or sets that share a prefix, is not; a set added after a
// subset of it adds nothing; a set is taken for use once.
TEST(ForbiddenSets, FindAStoredSetWithinAState) {
  solver::forbidden_sets sets;
  EXPECT_FALSE(sets.within({1, 2, 3}));
  for (const std::vector<int>& f :
       std::vector<std::vector<int>>{{2, 5}, {3, 4, 7}, {3, 6}, {9}, {2, 5, 8}})
    sets.add(f);
  const struct {
    std::vector<int> state;
    std::optional<std::vector<int>> met;
  } cases[] = {
      {{}, std::nullopt},
      {{2}, std::nullopt},
      {{1, 2, 5}, std::vector<int>{2, 5}},
      {{2, 5, 8}, std::vector<int>{2, 5}},
      {{3, 4}, std::nullopt},
      {{3, 4, 6}, std::vector<int>{3, 6}},
      {{1, 3, 4, 5, 7}, std::vector<int>{3, 4, 7}},
      {{3, 5, 7}, std::nullopt},
      {{9}, std::vector<int>{9}},
      {{1, 4, 6, 8, 10, 12, 400}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.state));
    EXPECT_EQ(sets.within(c.state), c.met);
  }
  // A set is put to use once: taking it again says it was taken before.
  const auto first = sets.take_within({2, 5, 6});
  ASSERT_TRUE(first);
  EXPECT_EQ(first->atoms, (std::vector<int>{2, 5}));
  EXPECT_FALSE(first->taken_before);
  const auto again = sets.take_within({1, 2, 5});
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->taken_before);
  EXPECT_FALSE(sets.take_within({3, 4}));
  sets.add({});
  EXPECT_EQ(sets.within({1, 4}), std::vector<int>{});
}

// A formula set that leaves no choice has one smallest state, which the
// search reads off without SAT: the choices its literals settle count as
// none, and a clash between the literals needed, also one that a settled
// choice brings, makes it no such set (it has no state at all).
TEST(ForcedAtoms, TellTheFormulaSetsThatLeaveNoChoice) {
  const struct {
    std::string text;
    bool decided;
    std::vector<std::string> literals;
    std::size_t nexts, pending;
  } cases[] = {
      {"p /\\ ~q /\\ <<1>>Xq", true, {"p", "~q"}, 1, 0},
      {"p /\\ (~p \\/ <<1>>Xq)", true, {"p"}, 1, 0},
      {"p /\\ (p \\/ <<1>>Xq)", true, {"p"}, 0, 0},
      {"~p /\\ <<1>>F p", true, {"~p"}, 1, 1},
      {"p \\/ q", false, {}, 0, 0},
      {"p /\\ ~p", false, {}, 0, 0},
      {"p /\\ q /\\ ~(p /\\ q)", false, {}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    formula_factory formulas;
    const solver::closure closure =
        solver::translate(parser_formula::parse(c.text, formulas));
    solver::atom_forcing forcing(closure);
    const solver::forced_atoms forced = forcing.of(closure.input);
    EXPECT_EQ(forced.decided, c.decided);
    if (!c.decided)
      continue;
    std::vector<std::string> names;
    for (std::int32_t l : forced.literals)
      names.push_back((l > 0 ? "" : "~") +
                      closure.proposition_names[static_cast<std::size_t>(
                          std::abs(l) - 1)]);
    EXPECT_EQ(names, c.literals);
    EXPECT_EQ(forced.nexts.size(), c.nexts);
    EXPECT_EQ(forced.pending.size(), c.pending);
  }
}

} // namespace

// Pruning of the constructed graph: prestate elimination, rule E2, rule E3
// and their cycle, on small hand-built graphs.

#include "construction/Growth.hpp"
#include "decision/Decision.hpp"
#include "tests/support/Trace_check.hpp"
#include "elimination/Prestate_elimination.hpp"
#include "elimination/Rule_e2.hpp"
#include "elimination/Rule_e3.hpp"
#include "formula/Formula.hpp"
#include "formula/Pretty_printer.hpp"
#include "report/Elimination_reasons.hpp"
#include "tableau/Except.hpp"
#include "tableau/Store.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorn::test_support;

using namespace vorn;

formula neg(formula f) { return formula::neg(f); }

// Line texts of the members, in formula order.
std::vector<std::string> texts(const formula_set& set) {
  std::vector<std::string> out;
  set.for_each([&](formula f) {
    out.push_back(pretty_printer::string_of_formula_line(f));
  });
  return out;
}

// States are made as the construction makes them, over the agents 1 and 2;
// edges are added by hand.
class Pruning : public Formula_fixture {
protected:
  const formula p = P("p");
  const formula q = P("q");
  const agent_set run_agents = agents({1, 2});

  store& run() { return *store_; }
  // Starts again from an empty store.
  void new_store() {
    store_ = std::make_unique<store>(formulas, stop_check());
  }

  // A new state, already a vertex of the run().tableau.
  vertex_id state(std::initializer_list<formula> fs) {
    auto [s, created] =
        construction::find_or_make_state(run(), set_of(fs), run_agents);
    EXPECT_TRUE(created);
    run().tableau.add_vertex(s);
    return s;
  }
  // A state with four move vectors (two next-time formulas, two agents);
  // the tag keeps states apart.
  vertex_id four_vector_state(const std::string& tag) {
    return state({formula::next(agents({1}), P("a" + tag)),
                  formula::next(agents({1}), P("b" + tag))});
  }
  vertex_id prestate(const std::string& tag) {
    vertex_id p = construction::find_or_make_prestate(
                      run(), set_of({P("pre" + tag)}))
                      .first;
    run().tableau.add_vertex(p);
    return p;
  }
  label_ptr lab(vertex_id s, std::vector<move_vector_code> codes) {
    return std::make_shared<const label>(
        label{run().vertex_of(s).move_vectors, std::move(codes)});
  }
  void edge(vertex_id s, std::vector<move_vector_code> codes, vertex_id t) {
    run().tableau.add_edge(s, lab(s, std::move(codes)), t);
  }
  // An edge from s to t labelled with every vector of s that satisfies pred.
  void edge_where(vertex_id s,
                         const std::function<bool(const move_vector&)>& pred,
                         vertex_id t) {
    const move_vector_space& space = *run().vertex_of(s).move_vectors;
    std::vector<move_vector_code> codes;
    for (move_vector_code v = 0; v < space.count; ++v)
      if (pred(space.decode(v)))
        codes.push_back(v);
    ASSERT_FALSE(codes.empty());
    edge(s, codes, t);
  }
  std::string name(vertex_id v) { return run().vertex_of(v).name; }
  std::vector<std::string> names(std::vector<vertex_id> vs) {
    std::vector<std::string> out;
    for (vertex_id v : vs)
      out.push_back(name(v));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> remaining() {
    return names(run().tableau.vertices());
  }
  // (destination name, label vectors) of every out-edge, in successor order.
  std::vector<std::pair<std::string, std::vector<move_vector_code>>>
  out_of(vertex_id v) {
    std::vector<std::pair<std::string, std::vector<move_vector_code>>> out;
    for (const auto& e : run().tableau.out_edges(v))
      out.emplace_back(name(e.dest), e.lab->vectors);
    return out;
  }
  // The states that do not realise xi, after the table has been filled.
  std::vector<std::string> not_realising(formula xi) {
    run().eventualities.clear();
    elimination::record_eventualities(run());
    return names(elimination::states_not_realising(run(), xi));
  }

private:
  std::unique_ptr<store> store_ = std::make_unique<store>(formulas, stop_check());
};

using edge_list =
    std::vector<std::pair<std::string, std::vector<move_vector_code>>>;
using name_list = std::vector<std::string>;

// --- Prestate elimination -----------------------------------------------------

using PrestateElimination = Pruning;

TEST_F(PrestateElimination, StateIsLinkedToEveryStateOfItsPrestate) {
  vertex_id s = four_vector_state("1");
  vertex_id t = four_vector_state("2");
  vertex_id u = four_vector_state("3");
  vertex_id pre = prestate("1");
  vertex_id other = prestate("2");
  edge(s, {0, 1}, pre);
  edge(s, {2, 3}, other);
  run().tableau.add_edge(pre, t);
  run().tableau.add_edge(pre, u);
  run().tableau.add_edge(other, s); // a loop through a prestate

  elimination::eliminate_prestates(run());
  EXPECT_EQ(remaining(), (name_list{"S1", "S2", "S3"}));
  EXPECT_EQ(out_of(s),
            (edge_list{{"S1", {2, 3}}, {"S2", {0, 1}}, {"S3", {0, 1}}}));
  EXPECT_TRUE(out_of(t).empty());
  EXPECT_TRUE(out_of(u).empty());
}

TEST_F(PrestateElimination, EveryLabelToOnePrestateIsCarriedOver) {
  vertex_id s = four_vector_state("1");
  vertex_id t = four_vector_state("2");
  vertex_id u = four_vector_state("3");
  vertex_id pre = prestate("1");
  edge(s, {3}, pre);
  edge(s, {0, 1, 2}, pre);
  run().tableau.add_edge(pre, t);
  run().tableau.add_edge(pre, u);

  elimination::eliminate_prestates(run());
  // Labels by tree comparison: {0,1,2} has no left subtree, {3} neither,
  // and 0 < 3.
  EXPECT_EQ(out_of(s), (edge_list{{"S2", {0, 1, 2}},
                                  {"S2", {3}},
                                  {"S3", {0, 1, 2}},
                                  {"S3", {3}}}));
}

TEST_F(PrestateElimination, PrestateWithoutStatesTakesItsMoveVectorsAway) {
  vertex_id s = four_vector_state("1");
  vertex_id t = four_vector_state("2");
  vertex_id dead = prestate("1");
  vertex_id live = prestate("2");
  edge(s, {0}, dead);
  edge(s, {1, 2, 3}, live);
  edge(t, {0, 1, 2, 3}, live);
  run().tableau.add_edge(live, t);

  elimination::eliminate_prestates(run());
  EXPECT_EQ(remaining(), (name_list{"S1", "S2"}));
  EXPECT_EQ(out_of(s), (edge_list{{"S2", {1, 2, 3}}}));
  EXPECT_EQ(out_of(t), (edge_list{{"S2", {0, 1, 2, 3}}}));

  // The lost vector makes the state incomplete.
  EXPECT_FALSE(elimination::has_complete_successors(run(), s));
  EXPECT_TRUE(elimination::has_complete_successors(run(), t));
  elimination::apply_rule_e2(run());
  EXPECT_EQ(remaining(), (name_list{"S2"}));
}

// Each removal told, checked on the graph of its moment.
struct checked_removals final : elimination::removal_listener {
  void removing(const store& run, const elimination::removal& r) override {
    EXPECT_EQ(decision::recheck_reason(run, r), "")
        << run.vertex_of(r.vertex).name;
    told.push_back(r);
  }
  std::vector<elimination::removal> told;
};

// The same graph, traced: the prestate without states is told as such, and
// rule E2 names it as where the lost move vector led.
TEST_F(PrestateElimination, TraceTellsThePrestateWithoutStatesAndItsLoss) {
  vertex_id s = four_vector_state("1");
  vertex_id t = four_vector_state("2");
  vertex_id dead = prestate("1");
  vertex_id live = prestate("2");
  edge(s, {0}, dead);
  edge(s, {1, 2, 3}, live);
  edge(t, {0, 1, 2, 3}, live);
  run().tableau.add_edge(live, t);
  run().keep_pretableau();

  checked_removals trace;
  elimination::eliminate_prestates(run(), &trace);
  elimination::apply_rule_e2(run(), &trace);
  ASSERT_EQ(trace.told.size(), 3u);
  using elimination::removal_cause;
  EXPECT_EQ(trace.told[0].cause, removal_cause::prestate_without_states);
  EXPECT_EQ(report::reason_of(run(), trace.told[0]),
            "P1 has no state: the move vectors that lead to it lead nowhere.");
  EXPECT_EQ(trace.told[1].cause, removal_cause::prestate_bypassed);
  EXPECT_EQ(trace.told[2].vertex, s);
  EXPECT_EQ(trace.told[2].cause, removal_cause::move_vector_without_successor);
  EXPECT_EQ(report::reason_of(run(), trace.told[2]),
            "S1 has no successor left for its move vector (0,0): its "
            "successor prestate P1 has no state.");
}

TEST_F(PrestateElimination, InitialPrestateGoesAndThePreTableauStays) {
  vertex_id s = four_vector_state("1");
  vertex_id p0 = run().add_vertex([] {
    vertex v;
    v.name = "P0";
    v.kind = vertex_kind::prestate;
    return v;
  }());
  vertex_id pre = prestate("1");
  run().tableau.add_edge(p0, s);
  edge(s, {0, 1, 2, 3}, pre);
  run().tableau.add_edge(pre, s);

  run().keep_pretableau();
  elimination::eliminate_prestates(run());
  EXPECT_EQ(remaining(), (name_list{"S1"}));
  EXPECT_EQ(out_of(s), (edge_list{{"S1", {0, 1, 2, 3}}}));
  run().tableau.for_each_vertex([&](vertex_id v) {
    EXPECT_TRUE(run().vertex_of(v).is_state());
  });

  EXPECT_EQ(run().pretableau.vertex_count(), 3u);
  EXPECT_EQ(edge_total(run().pretableau), 3u);
  EXPECT_NE(run().pretableau.find_edge(s, pre), nullptr);
  EXPECT_NE(run().pretableau.find_edge(p0, s), nullptr);
}

// --- Rule E2 ----------------------------------------------------------------------

using RuleE2 = Pruning;

TEST_F(RuleE2, CompleteWhenTheLabelsCoverEveryMoveVector) {
  struct Case {
    const char* what;
    std::vector<std::vector<move_vector_code>> labels; // one edge each
    bool complete;
  };
  const Case cases[] = {
      {"no out-edge", {}, false},
      {"one label with every vector", {{0, 1, 2, 3}}, true},
      {"disjoint labels covering every vector", {{0, 2}, {1}, {3}}, true},
      {"one vector missing", {{0, 1}, {3}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_store();
    vertex_id s = four_vector_state("s");
    for (std::size_t i = 0; i < c.labels.size(); ++i)
      edge(s, c.labels[i], four_vector_state(std::to_string(i)));
    EXPECT_EQ(elimination::has_complete_successors(run(), s), c.complete);
  }
}

// Labels are sets: equal labels on two edges add nothing to each other,
// whether or not they are one object.
TEST_F(RuleE2, EqualLabelsBuiltSeparatelyFormOneUnion) {
  vertex_id s = four_vector_state("s");
  edge(s, {0, 1}, four_vector_state("1"));
  edge(s, {0, 1}, four_vector_state("2"));
  EXPECT_FALSE(elimination::has_complete_successors(run(), s)); // {0,1} only

  vertex_id t = four_vector_state("t");
  edge(t, {0, 1, 2, 3}, four_vector_state("3"));
  edge(t, {0, 1, 2, 3}, four_vector_state("4"));
  EXPECT_TRUE(elimination::has_complete_successors(run(), t));
}

TEST_F(RuleE2, OneLabelObjectToTwoStatesCountsOnce) {
  vertex_id s = four_vector_state("s");
  label_ptr half = lab(s, {0, 1});
  run().tableau.add_edge(s, half, four_vector_state("1"));
  run().tableau.add_edge(s, half, four_vector_state("2"));
  EXPECT_FALSE(elimination::has_complete_successors(run(), s));
  edge(s, {2, 3}, s);
  EXPECT_TRUE(elimination::has_complete_successors(run(), s));
}

TEST_F(RuleE2, RemovalTakesEffectAtOnce) {
  // The dead end is visited first (the container visits vertices in the
  // order they were made); the state that led only to it is then incomplete
  // in the same pass.
  vertex_id dead = four_vector_state("dead");
  vertex_id s = four_vector_state("s");
  vertex_id loop = four_vector_state("loop");
  edge(s, {0, 1, 2, 3}, dead);
  edge(loop, {0, 1, 2, 3}, loop);
  elimination::apply_rule_e2(run());
  EXPECT_EQ(remaining(), (name_list{name(loop)}));
  EXPECT_FALSE(run().tableau.contains(s));
}

TEST_F(RuleE2, RemoveStateTakesItsEdgesAndIgnoresAbsentStates) {
  vertex_id s = four_vector_state("s");
  vertex_id t = four_vector_state("t");
  edge(s, {0, 1, 2, 3}, t);
  edge(t, {0, 1}, s);
  edge(t, {2, 3}, t);
  elimination::remove_state(run(), s);
  EXPECT_EQ(remaining(), (name_list{name(t)}));
  EXPECT_EQ(out_of(t), (edge_list{{name(t), {2, 3}}}));
  EXPECT_EQ(edge_total(run().tableau), 1u);
  elimination::remove_state(run(), s); // already gone
  EXPECT_EQ(run().tableau.vertex_count(), 1u);
}

// --- Rule E3 ----------------------------------------------------------------------

// ξ = <<1>>F p over the agents 1 and 2. A state holding ξ and <<1>>Xξ also
// holds <<2>>Xq, which numbers <<1>>Xξ 1 (its coalition is the smaller):
// the vectors by which agent 1 enforces ξ are those where agent 1 plays 1,
// codes 2 and 3 of the four.
class RuleE3 : public Pruning {
protected:
  const formula xi = formula::eventually(agents({1}), p);
  const formula next_xi = formula::next(agents({1}), xi);
  const formula x2q = formula::next(agents({2}), q);

  vertex_id waiting(const std::string& tag) {
    return state({xi, next_xi, x2q, P("w" + tag)});
  }
  vertex_id fulfilling(const std::string& tag) {
    return state({xi, p, P("f" + tag)});
  }
  vertex_id without_xi(const std::string& tag) {
    return state({q, P("o" + tag)});
  }
  static bool agent1_plays_1(const move_vector& v) { return v[0].second == 1; }
  static bool agent1_plays_0(const move_vector& v) { return v[0].second == 0; }
};

TEST_F(RuleE3, UntilIsJudgedOnTheEnforcingVectorsOnly) {
  vertex_id s = waiting("s");
  vertex_id r = fulfilling("r");
  vertex_id t = waiting("t"); // no out-edge: never realises
  ASSERT_EQ(run().vertex_of(s).next_time_entries.size(), 2u);
  ASSERT_EQ(run().vertex_of(s).next_time_entries[1].f, next_xi);
  // The enforcing vectors reach r; the others reach a state that is stuck.
  edge_where(s, agent1_plays_1, r);
  edge_where(s, agent1_plays_0, t);
  EXPECT_EQ(not_realising(xi), (name_list{name(t)}));
}

TEST_F(RuleE3, EveryEnforcingVectorNeedsARealisingSuccessor) {
  vertex_id s = waiting("s");
  vertex_id r = fulfilling("r");
  vertex_id u = without_xi("u");
  edge(s, {0, 1, 2}, r);
  edge(s, {3}, u); // enforcing, but u does not hold ξ
  EXPECT_EQ(not_realising(xi), (name_list{name(s)}));
}

TEST_F(RuleE3, ASuccessorReachedByTwoLabelsCountsForBoth) {
  vertex_id s = waiting("s");
  vertex_id r = fulfilling("r");
  vertex_id u = without_xi("u");
  edge(s, {2}, r);
  edge(s, {3}, r);
  edge(s, {0, 1}, u);
  EXPECT_TRUE(not_realising(xi).empty());
}

TEST_F(RuleE3, StateWithoutTheNextTimeEntryDoesNotRealise) {
  vertex_id s = state({xi, x2q}); // no <<1>>Xξ: one move vector
  vertex_id r = fulfilling("r");
  edge(s, {0}, r);
  vertex_id t = waiting("t"); // has the entry but no out-edge
  EXPECT_EQ(not_realising(xi), (name_list{name(s), name(t)}));
}

TEST_F(RuleE3, RealisationPropagatesBackAlongChains) {
  vertex_id a = waiting("a");
  vertex_id b = waiting("b");
  vertex_id c = waiting("c");
  vertex_id r = fulfilling("r");
  vertex_id u = without_xi("u");
  // a -> b -> c -> r on the enforcing vectors.
  edge_where(a, agent1_plays_1, b);
  edge_where(b, agent1_plays_1, c);
  edge_where(c, agent1_plays_1, r);
  edge_where(a, agent1_plays_0, u);
  edge_where(b, agent1_plays_0, u);
  edge_where(c, agent1_plays_0, u);
  EXPECT_TRUE(not_realising(xi).empty());
}

TEST_F(RuleE3, ACycleOfWaitingStatesDoesNotRealise) {
  vertex_id a = waiting("a");
  vertex_id b = waiting("b");
  vertex_id r = fulfilling("r");
  edge_where(a, agent1_plays_1, b);
  edge_where(b, agent1_plays_1, a);
  edge_where(a, agent1_plays_0, r);
  edge_where(b, agent1_plays_0, r);
  EXPECT_EQ(not_realising(xi), (name_list{name(a), name(b)}));
}

// After prestate elimination a state reaches its successors through the
// bypassed prestates: realisation propagates back through them, to every
// state before a shared prestate, and a prestate counts only while a real
// state past it is left.
TEST_F(RuleE3, RealisationPropagatesBackThroughBypassedPrestates) {
  vertex_id a = waiting("a");
  vertex_id b = waiting("b");
  vertex_id c = waiting("c");
  vertex_id d = waiting("d");
  vertex_id e = waiting("e");
  vertex_id r = fulfilling("r");
  vertex_id u = without_xi("u");
  vertex_id to_b = prestate("b"), to_r = prestate("r"), to_u = prestate("u");
  vertex_id to_d = prestate("d"), to_e = prestate("e");
  for (vertex_id s : {a, c})
    edge_where(s, agent1_plays_1, to_b); // shared: both wait on b
  edge_where(b, agent1_plays_1, to_r);
  edge_where(d, agent1_plays_1, to_d);
  edge_where(e, agent1_plays_1, to_e);
  for (vertex_id s : {a, b, c, d, e})
    edge_where(s, agent1_plays_0, to_u);
  for (vertex_id t : {u, b}) // a real state among others suffices
    run().tableau.add_edge(to_b, t);
  run().tableau.add_edge(to_r, r);
  run().tableau.add_edge(to_u, u);
  run().tableau.add_edge(to_d, u); // no real state past it
  run().tableau.add_edge(to_e, e); // a cycle through a prestate

  elimination::eliminate_prestates(run());
  EXPECT_EQ(not_realising(xi), (name_list{name(d), name(e)}));
  elimination::remove_state(run(), b);
  EXPECT_EQ(not_realising(xi), (name_list{name(a), name(c), name(d), name(e)}));
}

TEST_F(RuleE3, WithoutAFulfillingStateEveryRecordedStateGoes) {
  vertex_id s = waiting("s");
  vertex_id t = waiting("t");
  vertex_id u = without_xi("u");
  edge(s, {0, 1, 2, 3}, t);
  edge(t, {0, 1, 2, 3}, t);
  elimination::apply_rule_e3(run());
  // Only the state without an eventuality is left, although it has no
  // out-edge.
  EXPECT_EQ(remaining(), (name_list{name(u)}));
}

TEST_F(RuleE3, NegatedAlwaysOfTheWholeAgentSetNeedsEveryVector) {
  // ~<<1,2>>G p; the decomposition gives <<>>X~<<1,2>>Gp, numbered 1 after
  // <<1>>Xq: four move vectors, all of them enforcing.
  const formula nag = neg(formula::always(agents({2, 1}), p));
  const formula entry = formula::next(agent_set(), nag);
  const formula x1q = formula::next(agents({1}), q);
  auto waiting_state = [&](const std::string& tag) {
    return state({nag, entry, x1q, P("w" + tag)});
  };
  auto fulfilling_state = [&](const std::string& tag) {
    return state({nag, neg(p), P("f" + tag)});
  };

  vertex_id s = waiting_state("s");
  vertex_id t = waiting_state("t");
  vertex_id r1 = fulfilling_state("1");
  vertex_id r2 = fulfilling_state("2");
  vertex_id u = without_xi("u");
  edge(s, {0, 1}, r1);
  edge(s, {2, 3}, r2);
  edge(t, {0, 1, 2}, r1);
  edge(t, {3}, u);
  EXPECT_EQ(not_realising(nag), (name_list{name(t)}));
}

TEST_F(RuleE3, NegatedAlwaysOfACoalitionNeedsEveryMoveOfTheCoalition) {
  // ~<<1>>G p with the agents 1 and 2: the entry ~<<1>>X<<1>>Gp is
  // enforced by the vectors in which agent 2 votes (plays 1): codes 1 and 3,
  // one for each move of agent 1.
  const formula ag = formula::always(agents({1}), p);
  const formula nag = neg(ag);
  const formula entry = neg(formula::next(agents({1}), ag));
  auto waiting_state = [&](const std::string& tag) {
    return state({nag, entry, x2q, P("w" + tag)});
  };
  vertex_id good = waiting_state("good");
  vertex_id bad = waiting_state("bad");
  vertex_id r = state({nag, neg(p)});
  vertex_id u = without_xi("u");
  ASSERT_EQ(run().vertex_of(good).negative_next_count, 1);
  edge(good, {1, 3}, r);
  edge(good, {0, 2}, u);
  edge(bad, {0, 1, 2}, r);
  edge(bad, {3}, u); // agent 1 playing 1 has no good outcome
  EXPECT_EQ(not_realising(nag), (name_list{name(bad)}));
}

TEST_F(RuleE3, NegatedAlwaysVotesMustChooseTheEntry) {
  // Two negative entries: ~<<1>>X<<1>>Gp (index 0) and ~<<1>>Xq (index 1),
  // and <<2>>Xq: three moves, 1 and 2 being votes. Codes are
  // 3 * move(1) + move(2). The votes choose index 0 for agent 1 playing
  // 0, 1 or 2 only with agent 2 playing 1, 1 and 2: codes 1, 4 and 8.
  const formula ag = formula::always(agents({1}), p);
  const formula nag = neg(ag);
  const formula entry = neg(formula::next(agents({1}), ag));
  const formula other = neg(formula::next(agents({1}), q));
  auto waiting_state = [&](const std::string& tag) {
    return state({nag, entry, other, x2q, P("w" + tag)});
  };
  vertex_id good = waiting_state("good");
  vertex_id bad = waiting_state("bad");
  vertex_id r = state({nag, neg(p)});
  vertex_id u = without_xi("u");
  ASSERT_EQ(run().vertex_of(good).move_vector_count(), 9u);
  ASSERT_EQ(run().vertex_of(good).next_time_entries[0].f, entry);
  edge(good, {1, 4, 8}, r);
  edge(good, {0, 2, 3, 5, 6, 7}, u);
  edge(bad, {1, 4, 7}, r); // 7 plays (2, 1): the votes choose index 1
  edge(bad, {0, 2, 3, 5, 6, 8}, u);
  EXPECT_EQ(not_realising(nag), (name_list{name(bad)}));
}

TEST_F(RuleE3, FulfillingStatesOfANegatedAlwaysAreRealFromTheStart) {
  const formula nag = neg(formula::always(agents({1}), p));
  vertex_id r = state({nag, neg(p)}); // no entry, no out-edge
  vertex_id s = state({nag, q});      // neither
  EXPECT_EQ(not_realising(nag), (name_list{name(s)}));
  (void)r;
}

TEST_F(RuleE3, EventualitiesAreFollowedUpToTheirText) {
  // <<1,2>>Fp with its coalition built in two orders: two formulas, one
  // text. The fulfilling state holds the other one.
  const formula xi_a = formula::eventually(agents({1, 2}), p);
  const formula xi_b = formula::eventually(agents({2, 1}), p);
  ASSERT_NE(xi_a, xi_b);
  vertex_id s = state({xi_a, formula::next(agents({1, 2}), xi_a)});
  vertex_id r = state({xi_b, p});
  edge(s, {0}, r); // one move vector
  elimination::apply_rule_e3(run());
  EXPECT_EQ(remaining(), (name_list{name(s), name(r)}));
  EXPECT_TRUE(not_realising(xi_a).empty());
  EXPECT_TRUE(not_realising(xi_b).empty());
}

TEST_F(RuleE3, TheAwaitedFormulaIsFollowedUpToItsText) {
  // <<1>>F <<1,2>>Xq is fulfilled by a state that holds <<1,2>>Xq with the
  // coalition built the other way.
  const formula goal_a = formula::next(agents({1, 2}), q);
  const formula goal_b = formula::next(agents({2, 1}), q);
  const formula ev = formula::eventually(agents({1}), goal_a);
  vertex_id s = state({ev, formula::next(agents({1}), ev), x2q});
  vertex_id r = state({ev, goal_b});
  vertex_id u = without_xi("u");
  edge_where(s, agent1_plays_1, r);
  edge_where(s, agent1_plays_0, u);
  EXPECT_TRUE(not_realising(ev).empty());
}

TEST_F(RuleE3, StateWithTwoUnrealisedEventualitiesIsRemovedOnce) {
  const formula nag = neg(formula::always(agents({1}), p));
  vertex_id s = state({xi, next_xi, nag, x2q});
  vertex_id k = state({nag, neg(p)});
  edge(s, {0, 1, 2, 3}, k);
  elimination::apply_rule_e3(run());
  EXPECT_EQ(remaining(), (name_list{name(k)}));
}

// The eventualities are read from the states of the current store: after a
// reset, a state that reuses an earlier state's number holds its own
// formulas only.
TEST_F(RuleE3, EventualitiesAreReadFromTheCurrentStore) {
  vertex_id s = waiting("s");
  ASSERT_TRUE(run().tableau.contains(s));
  elimination::apply_rule_e3(run()); // s is removed: nothing fulfils xi
  EXPECT_FALSE(run().tableau.contains(s));

  new_store();
  vertex_id u = without_xi("u");
  vertex_id r = fulfilling("r");
  run().eventualities.clear();
  EXPECT_EQ(texts(elimination::record_eventualities(run())),
            (std::vector<std::string>{"<<1>>Fp"}));
  EXPECT_EQ(run().eventualities.entries.at(xi), (std::vector<vertex_id>{r}));
  run().eventualities.clear();
  elimination::apply_rule_e3(run());
  EXPECT_EQ(remaining(), (name_list{name(u), name(r)}));
}

TEST_F(RuleE3, EveryEventualityMetIsReturnedEachTime) {
  const formula nag = neg(formula::always(agents({1}), p));
  state({xi, p});
  state({nag, q});
  run().eventualities.clear();
  const std::vector<std::string> both{"~<<1>>Gp", "<<1>>Fp"};
  EXPECT_EQ(texts(elimination::record_eventualities(run())), both);
  // A second call adds the entries again and still returns them all.
  EXPECT_EQ(texts(elimination::record_eventualities(run())), both);
  EXPECT_EQ(run().eventualities.entries.at(xi).size(), 2u);
}

TEST_F(RuleE3, OnlyEventualitiesCanBeJudged) {
  run().eventualities.clear();
  EXPECT_THROW(elimination::states_not_realising(run(), p),
               except::Impossible_case);
  EXPECT_THROW(
      elimination::states_not_realising(run(), formula::always(agents({1}), p)),
      except::Impossible_case);
}

// --- The cycle ----------------------------------------------------------------------

using EliminationCycle = RuleE3;

TEST_F(EliminationCycle, DeadEndsAreRemovedBackToTheStart) {
  vertex_id a = four_vector_state("a");
  vertex_id b = four_vector_state("b");
  vertex_id c = four_vector_state("c");
  edge(a, {0, 1, 2, 3}, b);
  edge(b, {0, 1, 2, 3}, c);
  decision::eliminate_states(run());
  EXPECT_EQ(run().tableau.vertex_count(), 0u);
}

TEST_F(EliminationCycle, CompleteGraphWithoutEventualitiesIsKept) {
  vertex_id a = four_vector_state("a");
  vertex_id b = four_vector_state("b");
  edge(a, {0, 1}, b);
  edge(a, {2, 3}, a);
  edge(b, {0, 1, 2, 3}, a);
  decision::eliminate_states(run());
  EXPECT_EQ(remaining(), (name_list{name(a), name(b)}));
  EXPECT_EQ(edge_total(run().tableau), 3u);
}

TEST_F(EliminationCycle, ARealisationLostToE2IsJudgedAgain) {
  // r fulfils ξ but has no successor: it realises ξ for s in the first
  // iteration, then E2 removes it, and the next iteration removes s.
  vertex_id s = waiting("s");
  vertex_id r = fulfilling("r");
  vertex_id w = without_xi("w");
  edge_where(s, agent1_plays_1, r);
  edge_where(s, agent1_plays_0, w);
  edge(w, {0}, w);
  decision::eliminate_states(run());
  EXPECT_EQ(remaining(), (name_list{name(w)}));
}

TEST_F(EliminationCycle, UnrealisedEventualityTakesItsPredecessorsAlong) {
  vertex_id s = without_xi("s");
  vertex_id t = waiting("t");
  edge(s, {0}, t);
  edge(t, {0, 1, 2, 3}, s);
  decision::eliminate_states(run());
  EXPECT_EQ(run().tableau.vertex_count(), 0u);
}

} // namespace

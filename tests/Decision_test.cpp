// The construction loop (vertex creation and naming, the pre-tableau it
// builds) and the verdicts of the decision procedure.

#include "construction/Growth.hpp"
#include "decision/Decision.hpp"
#include "formula/Formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"
#include "report/Result_report.hpp"
#include "tableau/Store.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace vorn::test_support;

using namespace vorn;

// Checks how vertices are made and named, which graph the construction loop builds and which
// verdict comes out, by comparing with literal names, formula lines and counts. The creation tests
// fill `own` by hand; the other tests call decide(), which parses a text and keeps the result in
// `decided`, so that run() switches to that result's store. The lookups by name and counts() go
// through run(), so a test has to decide before it uses them on a decision. Vertex records sit in
// the store and the graphs refer to them by id, which lets the same helpers read both the
// pre-tableau and the final tableau. The verdict tables take the same path for many formulas.
class Decision_test : public Formula_fixture {
protected:
  // The store of the last decision, or the one the test builds by hand.
  const store& run() const { return decided.run ? *decided.run : own; }

  // The vertex of the current run with this name.
  vertex_id id_of(const std::string& name) {
    // An id is the index of the record in `vertices`, so a scan by position gives the id directly.
    // The scan covers the whole store, including vertices that elimination has taken out of the
    // tableau.
    for (vertex_id v = 0; v < run().vertices.size(); ++v)
      if (run().vertices[v].name == name)
        return v;
    // The failure is recorded but does not stop the test. Id 0 is only a fallback to let the
    // caller go on, so later mismatches in the same test may merely follow from this one.
    ADD_FAILURE() << "no vertex " << name;
    return 0;
  }
  const vertex& named(const std::string& name) {
    return run().vertex_of(id_of(name));
  }
  static std::string line(const formula_set& s) {
    return pretty_printer::string_of_formulae_line(s);
  }
  // Names of the destinations of v's edges in g, in successor order.
  std::vector<std::string> succ_names(const tableau_graph& g,
                                             const std::string& v) {
    // Neither sorted nor made unique: the tests compare the successor order itself, and two edges
    // to one destination would give its name twice.
    std::vector<std::string> out;
    for (const auto& e : g.out_edges(id_of(v)))
      out.push_back(run().vertices[e.dest].name);
    return out;
  }
  // (prestates, states) of a graph.
  std::pair<int, int> counts(const tableau_graph& g) {
    // Only the vertices still in g are counted, while their kind is read from the store. This is
    // why one run can give (2, 2) for its pre-tableau and (0, 2) for its tableau.
    std::pair<int, int> c{0, 0};
    g.for_each_vertex([&](vertex_id v) {
      if (run().vertex_of(v).is_prestate())
        ++c.first;
      else
        ++c.second;
    });
    return c;
  }
  bool decide(const std::string& text, std::string* printed = nullptr) {
    std::ostringstream out;
    // The phase lines go to a local stream, so a test can inspect them through `printed` and they
    // stay out of the test output.
    report::phase_lines phases(out, 0.0);
    // Replaces the result of an earlier decision, so run() and the lookups by name now see the new
    // store only.
    decided = decision::decide(formulas, parse(text), phases);
    if (printed)
      *printed = out.str();
    return decided.satisfiable;
  }

  // Built over the same `formulas` that decide() passes on. It stays empty unless a test fills it,
  // and run() returns it as long as no decision has supplied a store.
  store own{formulas, stop_check()};
  decision::result decided;
};

// A timing line: the text, then a number, then the line end.
void expect_timing_line(const std::string& line, const std::string& text) {
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. It has to be fatal because substr throws when the line is shorter than the text.
  ASSERT_EQ(line.rfind(text, 0), 0u) << line;
  std::string number = line.substr(text.size());
  EXPECT_FALSE(number.empty()) << line;
  // Checks the characters only, not that they form a valid number: 1.5e-05 passes, while a unit or
  // a space after the expected text fails.
  EXPECT_EQ(number.find_first_not_of("0123456789.e+-"), std::string::npos)
      << line;
}

void expect_two_timing_lines(const std::string& printed) {
  std::istringstream in(printed);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    lines.push_back(l);
  // Fatal, because the checks below index both lines and call back() on the text.
  ASSERT_EQ(lines.size(), 2u) << printed;
  // getline drops the line ends and accepts a last line without one, so the final newline needs
  // its own check.
  EXPECT_EQ(printed.back(), '\n');
  expect_timing_line(lines[0], "End of construction phase");
  expect_timing_line(lines[1], "End of prestate elimination: ");
}

// --- Vertex creation ---------------------------------------------------------

using VertexCreation = Decision_test;

TEST_F(VertexCreation, StateWithoutNextTimeFormulaGetsTheTopNextFormula) {
  const agent_set run_agents = agents({1, 2});
  formula p = P("p");
  formula top_next = formula::next(run_agents, T());

  // {p} has no next-time formula, so the state is completed with <<1,2>>XT, whose coalition is the
  // whole agent set passed in.
  auto [s, created] =
      construction::find_or_make_state(own, set_of({p}), run_agents);
  ASSERT_TRUE(created);
  const vertex& record = run().vertex_of(s);
  EXPECT_EQ(record.name, "S1");
  EXPECT_TRUE(record.is_state());
  EXPECT_EQ(record.formulae.elements(), (std::vector<formula>{p, top_next}));
  ASSERT_EQ(record.next_time_entries.size(), 1u);
  // The entry is numbered among the positive ones, and -1 says that it has no number among the
  // negative ones.
  EXPECT_EQ(record.next_time_entries[0].positive_index, 0);
  EXPECT_EQ(record.next_time_entries[0].negative_index, -1);
  EXPECT_EQ(record.next_time_entries[0].f, top_next);
  EXPECT_EQ(record.positive_next_count, 1);
  EXPECT_EQ(record.negative_next_count, 0);
  // With one next-time entry each agent has the single move 0, so two agents give 1 * 1 = 1
  // vector. Decoding it lists an (agent, move) pair for each agent.
  ASSERT_EQ(record.move_vector_count(), 1u);
  EXPECT_EQ(record.move_vectors->decode(0), (move_vector{{1, 0}, {2, 0}}));
  EXPECT_FALSE(record.inconsistent);

  // Found again under the set without the added formula.
  auto again = construction::find_or_make_state(own, set_of({p}), run_agents);
  EXPECT_EQ(again.first, s);
  EXPECT_FALSE(again.second);
  // The table is keyed by the set the caller passed, not by the completed set in the record. With
  // the completed set as key, the second call would miss and make another state.
  EXPECT_EQ(run().state_table.count(key_of(set_of({p}))), 1u);
}

TEST_F(VertexCreation, StateFieldsComeFromItsNextTimeFormulas) {
  const agent_set run_agents = agents({1, 2});
  formula p = P("p"), q = P("q");
  formula x1p = formula::next(agents({1}), p);
  formula nx2q = formula::neg(formula::next(agents({2}), q));
  // Holds q with ~q to make the state inconsistent, and one next-time formula of each sign.
  formula_set F = set_of({q, x1p, nx2q, formula::neg(q)});

  auto [s, created] = construction::find_or_make_state(own, F, run_agents);
  ASSERT_TRUE(created);
  const vertex& record = run().vertex_of(s);
  // The set already has next-time formulas, so nothing is added to it.
  EXPECT_EQ(formula_set::tree_compare(record.formulae, F), 0);
  ASSERT_EQ(record.next_time_entries.size(), 2u);
  // The negated entry comes first although it was listed after x1p: the entries follow the order
  // of the formula set, not that of the initializer list.
  EXPECT_EQ(record.next_time_entries[0].f, nx2q);
  EXPECT_EQ(record.next_time_entries[1].f, x1p);
  EXPECT_EQ(record.positive_next_count, 1);
  EXPECT_EQ(record.negative_next_count, 1);
  EXPECT_EQ(record.move_vector_count(), 4u); // two agents, two moves each
  EXPECT_TRUE(record.inconsistent);          // q and ~q

  auto [t, created_t] =
      construction::find_or_make_state(own, set_of({p}), run_agents);
  EXPECT_TRUE(created_t);
  EXPECT_EQ(run().vertex_of(t).name, "S2");
}

TEST_F(VertexCreation, SetsWithTheSameTextAreOneVertex) {
  // The coalitions written 1,2 and 2,1 are different trees that print alike.
  formula p = P("p");
  const agent_set run_agents = agents({1, 2});
  formula_set a = set_of({formula::next(agents({1, 2}), p)});
  formula_set b = set_of({formula::next(agents({2, 1}), p)});
  // Makes sure the two sets really differ as trees. Otherwise finding one vertex for both would
  // say nothing about lookup by text.
  ASSERT_NE(formula_set::tree_compare(a, b), 0);

  auto first = construction::find_or_make_state(own, a, run_agents);
  auto second = construction::find_or_make_state(own, b, run_agents);
  EXPECT_TRUE(first.second);
  EXPECT_FALSE(second.second);
  EXPECT_EQ(first.first, second.first);

  // States and prestates are looked up separately: `a` already has a state, yet its first prestate
  // is still new.
  auto pa = construction::find_or_make_prestate(own, a);
  auto pb = construction::find_or_make_prestate(own, b);
  EXPECT_TRUE(pa.second);
  EXPECT_FALSE(pb.second);
  EXPECT_EQ(pa.first, pb.first);
}

TEST_F(VertexCreation, PrestatesAreNamedInOrderAndFoundByTheirSet) {
  formula p = P("p"), q = P("q");
  auto [a, created_a] =
      construction::find_or_make_prestate(own, set_of({p, formula::neg(p)}));
  auto [b, created_b] = construction::find_or_make_prestate(own, set_of({q}));
  // The same two formulas as the first prestate in the other order: the set decides, not the order
  // of writing.
  auto [c, created_c] =
      construction::find_or_make_prestate(own, set_of({formula::neg(p), p}));
  EXPECT_TRUE(created_a);
  EXPECT_TRUE(created_b);
  EXPECT_FALSE(created_c);
  EXPECT_EQ(c, a);

  const vertex& record = run().vertex_of(a);
  EXPECT_EQ(record.name, "P1");
  EXPECT_TRUE(record.is_prestate());
  EXPECT_TRUE(record.inconsistent);
  EXPECT_EQ(record.move_vector_count(), 0u);
  EXPECT_TRUE(record.next_time_entries.empty());
  // -1 sets a prestate apart from a state that has no next-time formula of a given sign, for which
  // the count is 0.
  EXPECT_EQ(record.positive_next_count, -1);
  EXPECT_EQ(record.negative_next_count, -1);
  EXPECT_EQ(run().vertex_of(b).name, "P2");
  EXPECT_FALSE(run().vertex_of(b).inconsistent);
  EXPECT_EQ(run().prestate_table.size(), 2u);
}

// --- The construction loop ---------------------------------------------------------

using ConstructionLoop = Decision_test;

TEST_F(ConstructionLoop, InputPBuildsTwoPrestatesAndTwoStates) {
  std::string printed;
  EXPECT_TRUE(decide("p", &printed));
  expect_two_timing_lines(printed);

  const tableau_graph& pre = run().pretableau;
  // The path is P0 {p}, S1, P1 {T}, S2. The successor set of S2 is {T} again, so its edge returns
  // to P1 and the loop ends after four vertices and four edges.
  EXPECT_EQ(counts(pre), std::make_pair(2, 2));
  EXPECT_EQ(edge_total(pre), 4u);
  EXPECT_EQ(succ_names(pre, "P0"), (std::vector<std::string>{"S1"}));
  EXPECT_EQ(succ_names(pre, "S1"), (std::vector<std::string>{"P1"}));
  EXPECT_EQ(succ_names(pre, "P1"), (std::vector<std::string>{"S2"}));
  EXPECT_EQ(succ_names(pre, "S2"), (std::vector<std::string>{"P1"}));

  EXPECT_EQ(line(named("P0").formulae), "p");
  EXPECT_EQ(line(named("S1").formulae), "p ; <<>>XT");
  EXPECT_EQ(line(named("P1").formulae), "T");
  EXPECT_EQ(line(named("S2").formulae), "T ; <<>>XT");
  // No agents: one move vector, the empty one, labels the state's edge.
  ASSERT_EQ(named("S1").move_vector_count(), 1u);
  EXPECT_TRUE(named("S1").move_vectors->decode(0).empty());
  const auto* edge = pre.find_edge(id_of("S1"), id_of("P1"));
  ASSERT_NE(edge, nullptr);
  // An edge from a state to a prestate carries the codes of the move vectors that lead there. An
  // edge from a prestate to a state is no move, so its label below has no vectors.
  EXPECT_EQ(edge->lab->vectors, (std::vector<move_vector_code>{0}));
  ASSERT_NE(pre.find_edge(id_of("P0"), id_of("S1")), nullptr);
  EXPECT_TRUE(pre.find_edge(id_of("P0"), id_of("S1"))->lab->vectors.empty());

  // After elimination only the two states remain, linked directly.
  EXPECT_EQ(counts(run().tableau), std::make_pair(0, 2));
  // S1 -> P1 -> S2 becomes S1 -> S2, and S2 -> P1 -> S2 becomes a loop on S2.
  EXPECT_EQ(succ_names(run().tableau, "S1"),
            (std::vector<std::string>{"S2"}));
  EXPECT_EQ(succ_names(run().tableau, "S2"),
            (std::vector<std::string>{"S2"}));
}

TEST_F(ConstructionLoop, LayersAreExpandedInReverseOrderOfCreation) {
  // P0 has two states, S1 holding <<1>>Xp and S2 holding <<1>>Xq (the sets
  // differ first there, after the disjunction they share). S2 is
  // expanded first, so its successor {q} becomes P1 and S1's {p} P2; then P2
  // is expanded before P1.
  EXPECT_TRUE(decide("<<1>>Xp \\/ <<1>>Xq"));
  EXPECT_EQ(line(named("S1").formulae), "<<1>>Xp\\/<<1>>Xq ; <<1>>Xp");
  EXPECT_EQ(line(named("S2").formulae), "<<1>>Xp\\/<<1>>Xq ; <<1>>Xq");
  EXPECT_EQ(line(named("P1").formulae), "q");
  EXPECT_EQ(line(named("P2").formulae), "p");
  // P2 was expanded before P1, so the state for {p} takes the lower number although {q} became a
  // prestate first.
  EXPECT_EQ(line(named("S3").formulae), "p ; <<1>>XT");
  EXPECT_EQ(line(named("S4").formulae), "q ; <<1>>XT");
  EXPECT_EQ(line(named("P3").formulae), "T");
  EXPECT_EQ(line(named("S5").formulae), "T ; <<1>>XT");
  // S3 and S4 both lead to {T}, which is made once as P3 and gives S5. That leaves P0 to P3 and S1
  // to S5.
  EXPECT_EQ(counts(run().pretableau), std::make_pair(4, 5));
  EXPECT_EQ(succ_names(run().pretableau, "P0"),
            (std::vector<std::string>{"S1", "S2"}));
  EXPECT_EQ(succ_names(run().pretableau, "S1"),
            (std::vector<std::string>{"P2"}));
  EXPECT_EQ(succ_names(run().pretableau, "S2"),
            (std::vector<std::string>{"P1"}));
  EXPECT_EQ(succ_names(run().pretableau, "S3"),
            (std::vector<std::string>{"P3"}));
}

TEST_F(ConstructionLoop, SuccessorWithTheInputTextLeadsBackToP0) {
  EXPECT_TRUE(decide("<<>>G p"));
  // The state for <<>>G p requires the same formula at the next step, so its successor set is the
  // input set itself and is found as P0.
  EXPECT_EQ(counts(run().pretableau), std::make_pair(1, 1));
  EXPECT_EQ(succ_names(run().pretableau, "S1"),
            (std::vector<std::string>{"P0"}));
  // No prestate was created at all: P0 is the only one.
  EXPECT_EQ(run().prestate_table.size(), 1u);
  EXPECT_EQ(succ_names(run().tableau, "S1"),
            (std::vector<std::string>{"S1"}));
}

TEST_F(ConstructionLoop, InconsistentStateGetsNoSuccessor) {
  std::string printed;
  EXPECT_FALSE(decide("p /\\ ~p", &printed));
  expect_two_timing_lines(printed); // printed for an unsatisfiable input too
  EXPECT_TRUE(named("S1").inconsistent);
  EXPECT_EQ(counts(run().pretableau), std::make_pair(1, 1));
  EXPECT_EQ(succ_names(run().pretableau, "P0"),
            (std::vector<std::string>{"S1"}));
  // Expansion stops at the inconsistent state. Without an out-edge it cannot survive elimination,
  // which leaves the tableau empty.
  EXPECT_TRUE(succ_names(run().pretableau, "S1").empty());
  EXPECT_EQ(run().tableau.vertex_count(), 0u);
}

TEST_F(ConstructionLoop, StateMetAgainGetsAnotherInEdgeAndNoSecondExpansion) {
  // Successors {p\/q} (P1) and {p ; p\/q} (P2); both expand into a state
  // with the text "p ; p\/q", which is made once.
  EXPECT_TRUE(decide("<<>>X (p \\/ q) /\\ <<1>>X p"));
  EXPECT_EQ(line(named("P1").formulae), "p\\/q");
  EXPECT_EQ(line(named("P2").formulae), "p ; p\\/q");
  // P2 is expanded before P1 and makes S2 and S3. P1 then finds S2 by its text and makes only S4.
  EXPECT_EQ(line(named("S2").formulae), "p ; p\\/q ; <<1>>XT");
  EXPECT_EQ(line(named("S3").formulae), "p ; q ; p\\/q ; <<1>>XT");
  EXPECT_EQ(line(named("S4").formulae), "q ; p\\/q ; <<1>>XT");
  EXPECT_EQ(counts(run().pretableau), std::make_pair(4, 5));
  EXPECT_EQ(succ_names(run().pretableau, "P1"),
            (std::vector<std::string>{"S2", "S4"}));
  EXPECT_EQ(succ_names(run().pretableau, "P2"),
            (std::vector<std::string>{"S2", "S3"}));
  // Expanding S2 a second time would show here as a further edge.
  EXPECT_EQ(succ_names(run().pretableau, "S2"),
            (std::vector<std::string>{"P3"}));
  std::vector<std::string> sources;
  run().pretableau.for_each_vertex([&](vertex_id v) {
    if (run().pretableau.find_edge(v, id_of("S2")))
      sources.push_back(run().vertices[v].name);
  });
  // Sorted because only the set of sources matters here, not the order in which the graph visits
  // its vertices.
  std::sort(sources.begin(), sources.end());
  EXPECT_EQ(sources, (std::vector<std::string>{"P1", "P2"}));
}

TEST_F(ConstructionLoop, NamesStartAgainInTheNextDecision) {
  EXPECT_TRUE(decide("<<1>>Xp \\/ <<1>>Xq"));
  // The first decision made five states. If numbering went on, the state for {p} would be S6 and
  // the lookup of S1 below would fail.
  EXPECT_TRUE(decide("p"));
  EXPECT_EQ(counts(run().pretableau), std::make_pair(2, 2));
  EXPECT_EQ(line(named("S1").formulae), "p ; <<>>XT");
  EXPECT_EQ(line(named("S2").formulae), "T ; <<>>XT");
  EXPECT_EQ(line(named("P1").formulae), "T");
}

// --- Verdicts ---------------------------------------------------------------------

struct Verdict {
  const char* text;
  bool satisfiable;
  int pre_prestates, pre_states, final_states;
};

// The built-in example formulas with their verdicts and the sizes of the
// pre-tableau and of the final tableau.
const Verdict builtin[] = {
    {"p", true, 2, 2, 2},
    {"p /\\ q", true, 2, 2, 2},
    {"p \\/ q", true, 2, 3, 3},
    {"p -> q", true, 2, 3, 3},
    {"<<1>>Xp", true, 3, 3, 3},
    {"<<1>>Fp", true, 2, 3, 3},
    {"<<1>>Gp", true, 1, 1, 1},
    {"<<1>>p U q", true, 2, 3, 3},
    {"~<<1>>pUq", true, 2, 3, 3},
    {"~<<1>>Fp", true, 1, 1, 1},
    {"<<1,2>>p U q /\\ <<1,2>>Xr", true, 4, 6, 6},
    {"<<1,2>>p U q /\\ <<3,4>>Xr", true, 5, 8, 8},
    {"<<1,2>>p U q /\\ <<2,3>>Xr", true, 4, 6, 6},
    {"<<2,1>>p U q /\\ <<3,2>>Xr", true, 4, 6, 6},
    {"<<>>p U q /\\ <<1,2>>Xr", true, 5, 8, 8},
    {"~<<1,2>>Xp /\\ <<1>>Gp", false, 4, 4, 2},
    {"~<<1,2>>Xp /\\ <<1,2,3>>Gp", true, 4, 4, 4},
    {"~p \\/ <<1>>Fp", true, 3, 6, 6},
    {"p /\\ ~p", false, 1, 1, 0},
    {"(p/\\q) /\\ <<1>>G~(p /\\ q)", false, 1, 2, 0},
    {"<<1>>Gp /\\ ~<<2>>F<<1>>Gp", false, 1, 2, 0},
    {"<<1>>Xp /\\ ~<<1>>Xp", false, 1, 1, 0},
    {"<<1>>p U q \\/ ~<<1>>Gq", true, 4, 9, 9},
    {"<<1,2>>p U (~<<1>>G p)", true, 3, 6, 6},
    {"<<1>>(~<<1,2>>Gp) U q", true, 4, 8, 8},
    {"<<>>G<<>>p U q", true, 2, 2, 2},
    {"~<<1>>Gp /\\ <<1,2>>Xp /\\ ~<<2>>X~p", true, 5, 7, 7},
    {"<<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ ~<<1>>Xr /\\ ~<<3>>Xq", true, 9,
     9, 9},
    {"~<<1>>Xr /\\ ~<<3>>Xq /\\ <<1>>Xp /\\ <<2>>Xq /\\ <<1,2>>Xr", true, 9,
     9, 9},
    {"~<<1>>Xr /\\ <<1>>Xp /\\ <<2>>Xq /\\ ~<<3>>Xq /\\ <<1,2>>Xr", true, 9,
     9, 9},
    {"<<1,2,3>>G<<2,3,4>>G(p/\\q)", true, 3, 3, 3},
    {"<<1,2,3>>G<<2,3>>G(p/\\q) /\\ <<4>>X~p", false, 7, 7, 4},
    {"~~<<1>>pUq", true, 3, 5, 5},
    {"~(<<1>>Gp \\/ <<1>>G~p)", true, 5, 13, 11},
    {"~(<<1>>Gp /\\ <<1>>G~p)", true, 4, 9, 9},
    {"~<<1>>pU~<<2>>qUr", true, 3, 7, 7},
    {"<<1>>G~q /\\<<2>>pUq", false, 5, 8, 4},
    {"<<1>>Gp /\\ ~<<1,2>>Gp", false, 4, 7, 3},
    {"~<<1>>Xp /\\<<2>>X~p", true, 3, 3, 3},
    {"<<1>>Xp /\\ <<2>>X~p", false, 5, 5, 3},
    {"<<1>>pUq /\\ <<2>>q U r /\\ <<2>>G~r", true, 7, 16, 14},
    {"<<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r", false, 7, 16, 10},
};

TEST_F(Decision_test, BuiltInFormulas) {
  for (const Verdict& c : builtin) {
    // Adds the formula to each failure message. The checks are non-fatal, so one wrong row does
    // not hide the rows after it.
    SCOPED_TRACE(c.text);
    // Has to come first in each round: the counts below read the store that this call puts in
    // place.
    EXPECT_EQ(decide(c.text), c.satisfiable);
    EXPECT_EQ(counts(run().pretableau),
              std::make_pair(c.pre_prestates, c.pre_states));
    EXPECT_EQ(counts(run().tableau), std::make_pair(0, c.final_states));
  }
}

// Eventualities whose realisation depends on what the coalition can enforce,
// not on every successor prestate.
TEST_F(Decision_test, EventualitiesAreJudgedByTheEnforcingMoveVectors) {
  // Only the text and the verdict are compared in this test. The zeros just fill the size fields
  // and are not expected sizes.
  const Verdict cases[] = {
      {"<<1>>G (~p /\\ <<1>>F p)", true, 0, 0, 0},
      {"<<>>G (<<1>>F p /\\ <<1>>X ~p)", true, 0, 0, 0},
      {"<<1>>G (p /\\ ~<<1>>X <<>>G p)", true, 0, 0, 0},
      {"((~p /\\ <<2>>F p) /\\ <<>>G (p \\/ (~p /\\ ~<<2>>X p))) /\\ <<1>>X q",
       false, 0, 0, 0},
      {"r /\\ (<<2,1>>p U ~r) /\\ (<<1,2>>p U ~r)", true, 0, 0, 0},
  };
  for (const Verdict& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(decide(c.text), c.satisfiable);
  }
}

} // namespace

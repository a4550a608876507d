// The elimination trace: which rule removed each vertex, in which phase and
// round, and why, on small formulas (one case per rule), and the trace's
// invariant on the guard corpus: every reason holds on the graph the rule
// judged, and the removed vertices are the pre-tableau's vertices that the
// tableau lacks, each told once.

#include "decision/Decision.hpp"
#include "tests/support/Trace_check.hpp"
#include "embed/Vorn_embed.hpp"
#include "formula/Parser_formula.hpp"
#include "report/Elimination_reasons.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace vorn;
using decision::elimination_phase;

// The traced call to decide passes its phase listener ahead of the options and the trace, so a
// listener that ignores each phase fills that place.
struct silent_phases final : decision::phase_listener {
  void phase_ended(decision::phase) override {}
};

// The decision of a text with its trace checked as it is recorded.
struct checked_decision {
  decision::result result;
  decision::trace_checker trace;
};

// Fills the caller's object in place: the checker in it is handed to decide by address and records
// while the decision runs. The comparison with the removed set comes last, because it needs the
// finished run and the full list of removals.
void decide_checked(const std::string& text, checked_decision& out) {
  silent_phases phases;
  auto formulas = std::make_shared<formula_factory>();
  out.result = decision::decide(formulas, parser_formula::parse(text, *formulas),
                                phases, {}, &out.trace);
  out.trace.check_removed_set(*out.result.run);
}

// One row names a single vertex whose removal is compared in full. The formula's other removals
// are covered only by the checker's list of problems.
struct rule_case {
  const char* what;
  const char* formula;
  const char* vertex;
  elimination_phase phase;
  std::size_t round;
  const char* rule;
  const char* reason;
};

const rule_case rule_cases[] = {
    {"a prestate with states is bypassed", "<<1>>X p", "P1",
     elimination_phase::prestate_elimination, 1, "prestate",
     "P1 gives way to its state S2: each state that led to P1 leads to S2 "
     "instead."},
    {"the initial prestate gives way to its states", "p \\/ q", "P0",
     elimination_phase::prestate_elimination, 1, "prestate",
     "P0, the initial prestate, gives way to its states S1, S2."},
    {"an inconsistent state goes by E2 in the first round", "p /\\ ~p", "S1",
     elimination_phase::state_elimination, 1, "E2",
     "S1 is inconsistent: it holds both p and ~p, so it has no successor."},
    {"a move vector whose successor prestate lost its states",
     "<<1>>X (p /\\ ~p)", "S1", elimination_phase::state_elimination, 2, "E2",
     "S1 has no successor left for its move vector (0): the only state S2 of "
     "its successor prestate P1 is removed."},
    // In round 1 the inconsistent S2, which holds p, still counts as
    // realising <<1>>Fp; E2 removes it, and round 2 judges without it.
    {"an eventuality that no state can realise", "<<1>>F p /\\ <<>>G ~p", "S1",
     elimination_phase::state_elimination, 2, "E3",
     "S1 cannot realise its eventuality <<1>>Fp: within the tableau, it "
     "cannot be enforced from S1 that a state holding p is reached."},
    {"a negated always that no state can realise", "~<<1>>G p /\\ <<>>G p",
     "S4", elimination_phase::state_elimination, 2, "E3",
     "S4 cannot realise its eventuality ~<<1>>Gp: within the tableau, it "
     "cannot be enforced from S4 that a state holding ~p is reached."},
};

TEST(Elimination_trace, EachRuleTellsItsReason) {
  for (const rule_case& c : rule_cases) {
    SCOPED_TRACE(c.what);
    checked_decision d;
    decide_checked(c.formula, d);
    // Comparing with an empty list, rather than testing for emptiness, prints the problems
    // themselves when the check fails.
    EXPECT_EQ(d.trace.problems, std::vector<std::string>{});
    const store& run = *d.result.run;
    // Removals carry vertex ids while the table has names, so each id is looked up in the run,
    // which can still name a vertex after its removal.
    auto found = std::find_if(
        d.trace.removals.begin(), d.trace.removals.end(), [&](const auto& r) {
          return run.vertex_of(r.what.vertex).name == c.vertex;
        });
    // Must be fatal, since the iterator is dereferenced below. It ends the whole test, so later
    // rows are not tried after a missing vertex.
    ASSERT_NE(found, d.trace.removals.end()) << c.vertex << " not removed";
    EXPECT_EQ(found->phase, c.phase);
    EXPECT_EQ(found->round, c.round);
    // Compares characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(report::rule_name(found->what.cause), c.rule);
    EXPECT_EQ(report::reason_of(run, found->what), c.reason);
  }
}

TEST(Elimination_trace, WithoutListenerTheDecisionIsTheSame) {
  // The first formula is one from the rule table that loses S1 to E3, so state elimination has
  // real work to do in both runs.
  const std::string text = "<<1>>F p /\\ <<>>G ~p ; <<1,2>>X (q \\/ ~q)";
  checked_decision traced;
  decide_checked(text, traced);
  auto formulas = std::make_shared<formula_factory>();
  decision::result plain =
      decision::decide(formulas, parser_formula::parse(text, *formulas));
  EXPECT_EQ(plain.satisfiable, traced.result.satisfiable);
  EXPECT_EQ(plain.run->tableau.vertex_count(),
            traced.result.run->tableau.vertex_count());
  EXPECT_EQ(plain.run->pretableau.vertex_count(),
            traced.result.run->pretableau.vertex_count());
}

// The checker itself must catch a reason that does not hold.
TEST(Elimination_trace, CheckerRejectsAFalseReason) {
  checked_decision d;
  decide_checked("<<1>>X p ; q", d);
  const store& run = *d.result.run;
  // A satisfiable result means that the tableau kept a vertex; without one, the id would stay at
  // its initial 0 and might name a removed vertex.
  ASSERT_TRUE(d.result.satisfiable);
  vertex_id live = 0;
  // Each visit overwrites the id, so the last vertex visited is used. Which one does not matter,
  // as no removal reason should hold for a survivor.
  run.tableau.for_each_vertex([&](vertex_id v) { live = v; });
  elimination::removal wrong{
      .vertex = live, .cause = elimination::removal_cause::inconsistent_state};
  // An empty string means that the reason holds, so a false one must give some text.
  EXPECT_NE(decision::recheck_reason(run, wrong), "");
  wrong.cause = elimination::removal_cause::move_vector_without_successor;
  EXPECT_NE(decision::recheck_reason(run, wrong), "");
  wrong.cause = elimination::removal_cause::prestate_without_states;
  EXPECT_NE(decision::recheck_reason(run, wrong), "");
  // A trace that leaves out a removed vertex is caught at the end.
  decision::trace_checker partial;
  // Skipping the first element needs a non-empty trace, which the removal of the initial prestate
  // provides. One missing vertex must give exactly one problem.
  partial.removals.assign(d.trace.removals.begin() + 1, d.trace.removals.end());
  partial.check_removed_set(run);
  EXPECT_EQ(partial.problems.size(), 1u);
}

TEST(Elimination_trace, HoldsOnTheGuardCorpus) {
  std::ifstream corpus(std::filesystem::path(VORN_FIXTURES) / "guard" /
                       "corpus.tsv");
  std::size_t formulas = 0;
  for (std::string line; std::getline(corpus, line);) {
    // The formula is what follows the first tab. In a line without a tab, npos + 1 wraps to 0 and
    // the whole line is taken.
    std::string text = line.substr(line.find('\t') + 1);
    // Built anew for each line, so that problems and removals do not carry over to the next
    // formula.
    checked_decision d;
    decide_checked(text, d);
    ++formulas;
    if (!d.trace.problems.empty())
      ADD_FAILURE() << line << ": " << d.trace.problems.front();
  }
  // If the corpus cannot be opened, the loop runs zero times and reports nothing; this count makes
  // that a failure.
  EXPECT_GE(formulas, 400u);
}

TEST(Elimination_trace, EmbeddingGivesItOnlyWhenAsked) {
  embed::decide_options options;
  EXPECT_TRUE(embed::decide("p /\\ ~p", options).eliminated.empty());
  options.with_explanation = true;
  embed::decision d = embed::decide("p /\\ ~p", options);
  // Fatal because the entries are indexed below. Their order follows the phases: P0 goes in
  // prestate elimination, before S1 in state elimination.
  ASSERT_EQ(d.eliminated.size(), 2u);
  EXPECT_EQ(d.eliminated[0].vertex, "P0");
  EXPECT_EQ(d.eliminated[0].phase, "prestate elimination");
  EXPECT_EQ(d.eliminated[1].vertex, "S1");
  EXPECT_EQ(d.eliminated[1].phase, "state elimination");
  EXPECT_EQ(d.eliminated[1].rule, "E2");
  EXPECT_EQ(d.eliminated[1].round, 1u);
  EXPECT_EQ(d.eliminated[1].reason,
            "S1 is inconsistent: it holds both p and ~p, so it has no "
            "successor.");
  // The fast engine has no tableau to explain.
  options.which = embed::engine::fast;
  EXPECT_TRUE(embed::decide("p /\\ ~p", options).eliminated.empty());
}

} // namespace

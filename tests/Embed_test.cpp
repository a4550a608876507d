// The embedding interface: verdicts, counts and both graphs of a decision,
// checked against the listings that "vorn -o -v" prints, and the failures.

#include "Test_support.hpp"
#include "embed/Memory_budget.hpp"
#include "embed/Vorn_embed.hpp"
#include "formats/Dot_writer.hpp"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorn::test_support;
using vorn::embed::decide;
using vorn::embed::decision;
using vorn::embed::engine;
using vorn::embed::graph_snapshot;
using vorn::embed::reading_failure_kind;
using vorn::embed::reading_failure_name;
using vorn::embed::verdict;
using vorn::embed::vertex_kind;

namespace fs = std::filesystem;
// VORN_FIXTURES is a macro that the build has to define as the path of the fixture directory.
const fs::path fixtures = VORN_FIXTURES;

// The listing of a graph as "vorn -v" prints it, rebuilt from a snapshot.
std::string listing_of(const graph_snapshot& g) {
  // Successor texts grouped by source vertex. Edge ends are indices into g.vertices, and each
  // group keeps the order of g.edges. An edge from a state reads like "(0)->P1", one from a
  // prestate just "S1".
  std::vector<std::vector<std::string>> succ(g.vertices.size());
  for (const auto& e : g.edges)
    succ[e.source].push_back(
        (g.vertices[e.source].kind == vertex_kind::state ? e.moves + "->"
                                                          : "") +
        g.vertices[e.target].name);
  std::string out;
  for (std::size_t i = 0; i < g.vertices.size(); ++i) {
    const auto& v = g.vertices[i];
    out += v.name;
    // These words are compared with the recorded transcripts character by character, so their
    // spelling and spaces must stay as they are. A prestate gets no such word.
    if (v.kind == vertex_kind::state)
      out += v.inconsistent ? " (Inconsistant) " : " (Consistant) ";
    out += ": " + v.formulae + "\n   Succ: ";
    // The separator goes before each successor but the first; a vertex without successors ends in
    // "Succ: " with its trailing space.
    for (std::size_t k = 0; k < succ[i].size(); ++k)
      out += (k ? " ; " : "") + succ[i][k];
    out += "\n";
  }
  return out;
}

// The part of an expected transcript between two marker lines.
std::string between(const std::string& text, const std::string& from,
                    const std::string& to) {
  // The result starts right after the first occurrence of from and ends before the next occurrence
  // of to; an empty to means up to the end of the text. EXPECT is used because the fatal ASSERT
  // macros need a function that returns void.
  std::size_t a = text.find(from);
  EXPECT_NE(a, std::string::npos) << from;
  a += from.size();
  // Searching from a skips any copy of the end marker that stands before the wanted part.
  std::size_t b = to.empty() ? text.size() : text.find(to, a);
  EXPECT_NE(b, std::string::npos) << to;
  return text.substr(a, b - a);
}

// One formula per line, in file order. The order matters: the position of a formula selects its
// transcript.
std::vector<std::string> preselected_formulas() {
  std::istringstream in(read_file((fixtures / "preselected.txt").string()));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// Holds no data and no set-up; it only gives the tests below their common suite name.
class Embed_test : public ::testing::Test {};

TEST_F(Embed_test, ExampleFormulasAreThoseOfTheMenu) {
  const auto& examples = vorn::embed::example_formulas();
  EXPECT_EQ(std::vector<std::string>(examples.begin(), examples.end()),
            preselected_formulas());
}

// Every preselected formula: the verdict, the four counts and both graphs
// (vertex kinds, consistency, formula sets, edges and their move vectors)
// agree with the recorded "vorn -o -v" transcript.
TEST_F(Embed_test, SnapshotsReproduceTheRecordedListings) {
  const auto formulas = preselected_formulas();
  // Stops if the list was not read in full; with an empty list the loop would compare nothing and
  // still pass.
  ASSERT_EQ(formulas.size(), 42u);
  for (std::size_t n = 1; n <= formulas.size(); ++n) {
    SCOPED_TRACE(formulas[n - 1]);
    // Transcripts are numbered from 1 with two digits: n = 7 gives 07.txt, n = 42 gives 42.txt.
    const std::string name = (n < 10 ? "0" : "") + std::to_string(n) + ".txt";
    const std::string expected =
        read_file((fixtures / "expected" / name).string());
    decision d = decide(formulas[n - 1], {.with_graphs = true});
    ASSERT_NE(d.outcome, verdict::error) << d.error_message;
    const auto& c = d.counts;
    // The four lines are searched as one block, so their order and their uneven spacing after the
    // colons have to match the transcript.
    std::string counts =
        "nb_prestate pre-tableau: " + std::to_string(c.pretableau_prestates) +
        "\nnb_state pre-tableau:" + std::to_string(c.pretableau_states) +
        "\nnb_prestate tableau: " + std::to_string(c.tableau_prestates) +
        "\nnb_state tableau:" + std::to_string(c.tableau_states) + "\n";
    EXPECT_NE(expected.find(counts), std::string::npos) << counts;
    EXPECT_NE(expected.find(std::string("* The formula is ") +
                            vorn::embed::verdict_name(d.outcome) + ".\n"),
              std::string::npos);
    // The pre-tableau listing lies between its heading's underline and the heading of the tableau;
    // the tableau listing runs from there to the closing line.
    EXPECT_EQ(listing_of(d.pretableau),
              between(expected, "**************\n\n", "*\n* Tableau "));
    EXPECT_EQ(listing_of(d.tableau),
              between(expected, "* Tableau \n**********\n\n",
                      "End of the procedure"));
    // Ties the counts to the snapshot: each vertex is either a prestate or a state, so the two
    // counts add up to the number of vertices.
    EXPECT_EQ(d.pretableau.vertices.size(),
              c.pretableau_prestates + c.pretableau_states);
  }
}

// A state joined to another by two edges (through two prestates) keeps both
// labels; the listing would show the lowest one twice.
TEST_F(Embed_test, EachEdgeKeepsItsOwnLabel) {
  decision d = decide("((~q) -> (<<1>>G (<<2>>G (<<1>>(q) U (q -> r))))) \\/ r",
                      {.with_graphs = true});
  ASSERT_NE(d.outcome, verdict::error);
  std::vector<std::string> labels;
  for (const auto& e : d.tableau.edges)
    if (d.tableau.vertices[e.source].name == "S3" &&
        d.tableau.vertices[e.target].name == "S13")
      labels.push_back(e.moves);
  // Vectors of one edge are joined without a separator. The comparison also fixes the order of the
  // two edges in the snapshot.
  EXPECT_EQ(labels, (std::vector<std::string>{"(2,0)", "(2,1)(2,2)"}));
}

// With a limit, an edge's moves text ends after the first vector that takes
// it past the limit; the count keeps them all.
TEST_F(Embed_test, MovesTextLimitKeepsTheLeadingVectors) {
  const std::string text = "<<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ ~<<1>>Xr "
                           "/\\ ~<<3>>Xq";
  const decision whole = decide(text, {.with_graphs = true});
  const std::size_t limit = 10;
  const decision cut =
      decide(text, {.with_graphs = true, .moves_text_limit = limit});
  ASSERT_EQ(cut.tableau.edges.size(), whole.tableau.edges.size());
  std::size_t shortened = 0;
  for (std::size_t i = 0; i < whole.tableau.edges.size(); ++i) {
    const std::string& full = whole.tableau.edges[i].moves;
    const std::string& kept = cut.tableau.edges[i].moves;
    SCOPED_TRACE(full);
    EXPECT_EQ(cut.tableau.edges[i].move_count,
              static_cast<std::size_t>(std::count(full.begin(), full.end(), '(')));
    EXPECT_EQ(whole.tableau.edges[i].move_count, cut.tableau.edges[i].move_count);
    EXPECT_EQ(full.rfind(kept, 0), 0u);
    if (kept == full)
      continue;
    ++shortened;
    EXPECT_GT(kept.size(), limit);
    EXPECT_LE(kept.rfind('('), limit);
    EXPECT_EQ(kept.back(), ')');
  }
  EXPECT_GT(shortened, 0u);
  // Cut at the length of a picture's label, the pictures are the same.
  const decision pictured = decide(
      text, {.with_graphs = true,
             .moves_text_limit = vorn::formats::longest_edge_label});
  for (auto [a, b] : {std::pair{&whole.pretableau, &pictured.pretableau},
                      std::pair{&whole.tableau, &pictured.tableau}}) {
    EXPECT_EQ(vorn::formats::dot_of_graph(*a, "g"),
              vorn::formats::dot_of_graph(*b, "g"));
  }
  EXPECT_EQ(whole.pretableau.edges.front().move_count, 0u); // from P0
}

TEST_F(Embed_test, OnlyTheInitialPrestateIsMarkedInitial) {
  decision d = decide("<<1>>Xp /\\ ~<<1>>Xq", {.with_graphs = true});
  std::vector<std::string> initial;
  for (const auto& v : d.pretableau.vertices)
    if (v.initial)
      initial.push_back(v.name);
  EXPECT_EQ(initial, std::vector<std::string>{"P0"});
  // P0 gives way to its states during prestate elimination, so no vertex of the tableau may still
  // carry the mark.
  for (const auto& v : d.tableau.vertices)
    EXPECT_FALSE(v.initial) << v.name;
}

TEST_F(Embed_test, WithoutGraphsOnlyTheCountsAreKept) {
  decision d = decide("<<1>>Xp /\\ ~<<1>>Xq");
  EXPECT_EQ(d.outcome, verdict::satisfiable);
  EXPECT_FALSE(d.failure.has_value());
  EXPECT_EQ(d.counts.pretableau_prestates, 4u);
  EXPECT_EQ(d.counts.tableau_states, 4u);
  EXPECT_TRUE(d.pretableau.vertices.empty());
  EXPECT_TRUE(d.tableau.edges.empty());
  EXPECT_GE(d.times.construction, 0);
  EXPECT_GE(d.times.prestate_elimination, 0);
  EXPECT_GE(d.times.state_elimination, 0);
}

struct failure_case {
  std::string text;
  std::string message;
  reading_failure_kind kind;
  std::size_t offset;
  std::string found;
  std::string expected;
};

// A text that cannot be read gives vorn's message and the typed failure:
// its kind, where reading stopped, the token found there and what could
// have stood there.
TEST_F(Embed_test, FailuresGiveTheProgramsMessages) {
  const std::string lexing =
      "a problem has occurred during lexing. Please check your formula.";
  const std::string parsing =
      "a problem has occurred during parsing. Please check your formula.";
  const std::string unexpected = "an unexpected error has occurred.";
  const std::string operand = "a proposition, \"~\", \"(\" or \"<<\"";
  const std::string after_list =
      "\"/\\\", \"\\/\", \"->\", \";\" or the end of the text";
  const std::vector<failure_case> cases{
      {"p $ q", lexing, reading_failure_kind::lexing, 2, "$", "a token"},
      {"P", lexing, reading_failure_kind::lexing, 0, "P", "a token"},
      {"p - > q", lexing, reading_failure_kind::lexing, 2, "-", "\"->\""},
      {"<<1>>X", parsing, reading_failure_kind::parsing, 6, "", operand},
      {"", parsing, reading_failure_kind::parsing, 0, "", operand},
      {"p /\\", parsing, reading_failure_kind::parsing, 4, "", operand},
      {"p /\\ q )", parsing, reading_failure_kind::parsing, 7, ")", after_list},
      {"p  q", parsing, reading_failure_kind::parsing, 3, "q", after_list},
      {"<<1,>>Xp", parsing, reading_failure_kind::parsing, 4, ">>", "an agent number"},
      {"<<1 2>>Xp", parsing, reading_failure_kind::parsing, 4, "2", "\",\" or \">>\""},
      {"<<a>>Xp", parsing, reading_failure_kind::parsing, 2, "a",
       "an agent number or \">>\""},
      {"<<1>>)p", parsing, reading_failure_kind::parsing, 5, ")",
       "\"X\", \"G\", \"F\" or a formula"},
      {"(p /\\ q", parsing, reading_failure_kind::parsing, 7, "",
       "\"/\\\", \"\\/\", \"->\" or \")\""},
      {"<<1>>p -> q", parsing, reading_failure_kind::parsing, 11, "",
       "\"/\\\", \"\\/\", \"->\" or \"U\""},
      {"<<1,4611686018427387904>>Xp", unexpected,
       reading_failure_kind::agent_too_large, 4,
       "4611686018427387904", "an agent number up to 4611686018427387903"},
      {std::string(10241, '~') + "p", unexpected,
       reading_failure_kind::too_deep, 10240, "~",
       "at most 10240 nested operators"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    decision d = decide(c.text, {.with_graphs = true});
    EXPECT_EQ(d.outcome, verdict::error);
    EXPECT_EQ(d.error_message, c.message);
    ASSERT_TRUE(d.failure.has_value());
    EXPECT_STREQ(reading_failure_name(d.failure->kind),
                 reading_failure_name(c.kind));
    EXPECT_EQ(d.failure->offset, c.offset);
    EXPECT_EQ(d.failure->column, c.offset + 1);
    EXPECT_EQ(d.failure->found, c.found);
    EXPECT_EQ(d.failure->expected, c.expected);
    EXPECT_EQ(d.counts.pretableau_states + d.counts.tableau_states, 0u);
    EXPECT_TRUE(d.pretableau.vertices.empty());
  }
}

// A failure in the middle of the construction (too many move vectors to
// count) leaves no trace: the next decision is that of a fresh process.
TEST_F(Embed_test, StoreIsEmptiedAfterAFailedDecision) {
  // Builds "1,2,...,70". Even with two moves for each of 70 agents there would be 2^70 move
  // vectors, more than a 64-bit count can hold.
  std::string agents;
  for (int a = 1; a <= 70; ++a)
    agents += (a > 1 ? "," : "") + std::to_string(a);
  const std::string huge = "<<" + agents + ">>Xp /\\ <<" + agents +
                           ">>Xq /\\ ~<<" + agents + ">>Xr";
  const std::string text = "~<<1>>Gp /\\ <<1,2>>Xp /\\ ~<<2>>X~p";
  // Has to be decided before the failing formula, as it is the reference for the decision made
  // after it.
  decision fresh = decide(text, {.with_graphs = true});
  decision failed = decide(huge);
  // If the huge formula were decided after all, the comparison below would say nothing about
  // recovery, so the test stops.
  ASSERT_EQ(failed.outcome, verdict::error);
  EXPECT_EQ(failed.error_message, "an unexpected error has occurred.");
  decision again = decide(text, {.with_graphs = true});
  // Listings contain the numbered vertex names, so anything left in the store that shifted the
  // numbering would show up here, as would a changed edge or formula set.
  EXPECT_EQ(listing_of(again.pretableau), listing_of(fresh.pretableau));
  EXPECT_EQ(listing_of(again.tableau), listing_of(fresh.tableau));
}

// A decision that passes its memory budget ends with verdict::memory and
// gives its memory back; within its budget a decision keeps its verdict.
TEST_F(Embed_test, MemoryBudgetEndsADecisionThatPassesIt) {
  // Seven agents with a next-time formula each: millions of move vectors.
  std::string fan;
  for (int i = 1; i <= 7; ++i)
    fan += "<<" + std::to_string(i) + ">>X p" + std::to_string(i) + " /\\ ~<<" +
           std::to_string(i) + ">>X q" + std::to_string(i) + " /\\ ";
  fan += "r";
  constexpr std::size_t budget = std::size_t{64} << 20;
  const struct {
    std::string text;
    engine which;
    verdict expected;
  } cases[] = {
      {fan, engine::exact, verdict::memory},
      {"<<1>>X p /\\ <<2>>G q", engine::exact, verdict::satisfiable},
      {"<<1>>G p /\\ <<2>>F ~p", engine::exact, verdict::unsatisfiable},
      {"<<1>>X p /\\ <<2>>G q", engine::fast, verdict::satisfiable},
      {"p /\\ (q", engine::exact, verdict::error},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    if (c.which == engine::fast && !vorn::embed::fast_engine_available())
      continue;
    const std::size_t before = vorn::embed::heap_in_use();
    decision d = decide(c.text, {.which = c.which, .memory_budget = budget});
    EXPECT_EQ(d.outcome, c.expected) << verdict_name(d.outcome);
    EXPECT_EQ(d.used, c.which);
    if (c.expected == verdict::memory) {
      EXPECT_EQ(d.error_message, "an unexpected error has occurred.");
      EXPECT_EQ(verdict_name(d.outcome), std::string("memory"));
      // Given back: the heap is about what it was before the decision.
      EXPECT_LT(vorn::embed::heap_in_use(), before + (std::size_t{8} << 20));
    }
  }
}

} // namespace

// The modules of the companion tools: escaping, records, pictures, command
// lines, batch input, formula families and the pool of child processes.

#include "Test_support.hpp"
#include "formula/Parser_formula.hpp"
#include "model/Model_builder.hpp"
#include "tools/Batch_input.hpp"
#include "tools/Line_reader.hpp"
#include "tools/Check_options.hpp"
#include "tools/Check_run.hpp"
#include "batch/Decision_pool.hpp"
#include "formats/Dot_writer.hpp"
#include "problems/Formula_generator.hpp"
#include "tools/Gen_run.hpp"
#include "tools/Option_table.hpp"
#include "formats/Record_format.hpp"
#include "formats/Text_escape.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace vorn::tools;
using namespace vorn::problems;
using namespace vorn::formats;
using namespace vorn::questions;
namespace fs = std::filesystem;
namespace embed = vorn::embed;

// ---------------------------------------------------------------------------
// Escaping

struct escape_case {
  // Shown by SCOPED_TRACE when a case fails, because several inputs hold bytes that print badly.
  const char* what;
  // A std::string and not a C string, so that a nul byte can be part of the input: the "tab and
  // nul" case passes the length 5 to keep the byte c after the nul.
  std::string input;
  std::string dot;  // without the surrounding quotes
  std::string json; // without the surrounding quotes
};

// U+FFFD, the replacement character, in UTF-8. It is a constant of its own and not spelled inside
// the literals because a hex escape takes every hex digit after it: "\xBD" followed directly by
// the letter b would be read as one longer escape.
const std::string fffd = "\xEF\xBF\xBD";

const std::vector<escape_case> escape_cases{
    {"plain formula", "<<1>>Xp", "<<1>>Xp", "<<1>>Xp"},
    {"backslashes", "p /\\ q \\/ r", "p /\\\\ q \\\\/ r",
     "p /\\\\ q \\\\/ r"},
    {"quotes", "say \"hi\"", "say \\\"hi\\\"", "say \\\"hi\\\""},
    {"line end", "a\nb", "a\\nb", "a\\u000ab"},
    {"tab and nul", std::string("a\tb\0c", 5), "a" + fffd + "b" + fffd + "c",
     "a\\u0009b\\u0000c"},
    {"ampersand", "a&lt;", "a&amp;lt;", "a&lt;"},
    {"two-byte letter", "caf\xC3\xA9", "caf\xC3\xA9", "caf\xC3\xA9"},
    {"four-byte emoji", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80",
     "\xF0\x9F\x98\x80"},
    {"stray byte", "a\xFFz", "a" + fffd + "z", "a" + fffd + "z"},
    {"cut sequence at the end", "a\xC3", "a" + fffd, "a" + fffd},
    {"overlong slash", "\xC0\xAF", fffd + fffd, fffd + fffd},
    {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd, fffd + fffd + fffd},
    {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd,
     fffd + fffd + fffd + fffd},
    {"lone continuation then letter", "\x80q", fffd + "q", fffd + "q"},
};

TEST(Text_escape, DotAndJsonStringsForAnyBytes) {
  for (const auto& c : escape_cases) {
    SCOPED_TRACE(c.what);
    // Both functions add the surrounding quotes themselves, so a caller must not quote the result
    // again; the table leaves them out to stay readable.
    EXPECT_EQ(dot_string(c.input), "\"" + c.dot + "\"");
    EXPECT_EQ(json_string(c.input), "\"" + c.json + "\"");
  }
}

// The length is that of the valid sequence at the start of the text, and 0 means that none starts
// there. Empty text gives 0 too, so a loop that advances by the result has to step over a bad byte
// by itself or it would never move on.
TEST(Text_escape, Utf8SequenceLengths) {
  EXPECT_EQ(utf8_sequence_length("a"), 1u);
  EXPECT_EQ(utf8_sequence_length("\xC3\xA9"), 2u);
  EXPECT_EQ(utf8_sequence_length("\xE2\x82\xAC"), 3u);    // euro sign
  EXPECT_EQ(utf8_sequence_length("\xEF\xBF\xBF"), 3u);    // U+FFFF
  // The largest code point there is. One step further, F4 90 80 80, is the "above U+10FFFF" case
  // of the escape table and is refused.
  EXPECT_EQ(utf8_sequence_length("\xF4\x8F\xBF\xBF"), 4u); // U+10FFFF
  // E0 9F BF would decode to U+07FF, which fits in two bytes, so the three-byte form is not
  // allowed although each byte looks right by itself.
  EXPECT_EQ(utf8_sequence_length("\xE0\x9F\xBF"), 0u);    // overlong
  EXPECT_EQ(utf8_sequence_length("\xE2\x82"), 0u);        // cut
  // The lead byte asks for a continuation byte and gets a letter. The literal is split in two
  // because a is a hex digit and would otherwise become part of the escape.
  EXPECT_EQ(utf8_sequence_length("\xC3" "a"), 0u);
  EXPECT_EQ(utf8_sequence_length(""), 0u);
}

// A field is quoted only when it holds a comma, a quote, a line feed or a carriage return, and
// quotes inside it are doubled. Spaces and backslashes need no quoting, so most formulas stay as
// they are typed; an empty field stays empty and does not become a pair of quotes.
TEST(Text_escape, CsvFieldsFollowRfc4180) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"p /\\ q", "p /\\ q"},
      {"", ""},
      {"a,b", "\"a,b\""},
      {"say \"x\"", "\"say \"\"x\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const auto& [input, field] : cases)
    EXPECT_EQ(csv_field(input), field) << input;
}

TEST(Text_escape, VisibleTextShowsControlCharacters) {
  // Control characters, DEL (7f) included, become \x and two lower-case hex digits, which keeps a
  // record on one line of a terminal or log. Backslashes are not escaped, as the next check shows
  // with /\, so the result is for reading and cannot be turned back into the input.
  EXPECT_EQ(visible_text("p\n;\tq\x7F"), "p\\x0a;\\x09q\\x7f");
  EXPECT_EQ(visible_text("<<1>>Xp /\\ q"), "<<1>>Xp /\\ q");
}

// ---------------------------------------------------------------------------
// Records

decision_record decided_record() {
  // The common starting point of the record tests, each of which changes a few fields of its own
  // copy. Changing a value here changes the expected texts of all of them, and
  // decided_json_counts_and_times with them.
  decision_record r;
  r.source = "f.txt";
  r.line = 7;
  // The comma and the quotes are there on purpose: they force quoting with doubled quotes in CSV
  // and backslash escapes in JSON, while the text format prints them plainly.
  r.formula = "p, \"q\"";
  r.verdict = embed::verdict::satisfiable;
  // In the order pre-tableau prestates, pre-tableau states, tableau prestates, tableau states. The
  // 0 is a real count and must be printed as 0, unlike the empty field of a record that has no
  // counts.
  r.counts = {4, 3, 0, 2};
  // Construction, prestate elimination and state elimination. Fractions of powers of two are exact
  // in binary, so their six printed decimals involve no rounding.
  r.times = {0.5, 0.25, 0.125};
  return r;
}

// The counts and times of decided_record() in JSON.
const std::string decided_json_counts_and_times =
    "\"pretableau_prestates\":4,\"pretableau_states\":3,"
    "\"tableau_prestates\":0,\"tableau_states\":2,"
    "\"construction_seconds\":0.500000,"
    "\"prestate_elimination_seconds\":0.250000,"
    "\"state_elimination_seconds\":0.125000";

TEST(Record_format, EachFormatOfADecidedRecord) {
  decision_record r = decided_record();
  // Default columns: no model, core or explanation, so the record ends after the times, or in text
  // after the formula.
  record_columns c;
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: satisfiable  pre-tableau 4+3  tableau 0+2  seconds "
            "0.500000 0.250000 0.125000  p, \"q\"\n");
  // CSV records end with a carriage return and a line feed, as CSV_header does, while text and
  // JSON records end with a line feed alone.
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,\"p, \"\"q\"\"\",satisfiable,4,3,0,2,0.500000,0.250000,"
            "0.125000\r\n");
  EXPECT_EQ(format_record(r, c, output_format::json),
            "{\"source\":\"f.txt\",\"line\":7,\"formula\":\"p, \\\"q\\\"\","
            "\"verdict\":\"satisfiable\"," +
                decided_json_counts_and_times + "}\n");
}

// With --model every record has the model columns, empty (null) when the
// formula has no model.
TEST(Record_format, ModelColumnsWhenModelsAreAskedFor) {
  decision_record r = decided_record();
  record_columns c;
  c.with_model = true;
  r.model_states = 4;
  r.certified = true;
  r.model_seconds = 0.0625;
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: satisfiable  pre-tableau 4+3  tableau 0+2  seconds "
            "0.500000 0.250000 0.125000  model 4 states certified in 0.062500 "
            "s  p, \"q\"\n");
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,\"p, \"\"q\"\"\",satisfiable,4,3,0,2,0.500000,0.250000,"
            "0.125000,4,true,0.062500\r\n");
  EXPECT_NE(format_record(r, c, output_format::json)
                .find(",\"model_states\":4,\"certified\":true,"
                      "\"model_seconds\":0.062500}\n"),
            std::string::npos);
  // The plain header without its two line-end characters is as long as the part before the
  // optional columns. Cutting the longer header at that position therefore leaves just the added
  // names and the line end. The same trick serves the core and explanation columns below.
  EXPECT_EQ(csv_header(embed::engine::exact, true)
                .substr(csv_header(embed::engine::exact, false).size() - 2),
            ",model_states,certified,model_seconds\r\n");
  // Only the count and the certificate are taken away; model_seconds still holds 0.0625. It must
  // nevertheless come out empty, so that a record without a model shows no time for one.
  r.model_states.reset();
  r.certified.reset();
  EXPECT_EQ(format_record(r, c, output_format::text).find("model"),
            std::string::npos);
  // The last time, then three empty fields: one comma before each of them and none after the last.
  EXPECT_NE(format_record(r, c, output_format::csv).find("0.125000,,,\r\n"),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::json)
                .find(",\"model_states\":null,\"certified\":null,"
                      "\"model_seconds\":null}\n"),
            std::string::npos);
}

// With --core every record has the core columns: the columns of the core's
// conjuncts in the formula (with their texts in text and JSON) and the time
// of the search; empty (null) when there is no core.
TEST(Record_format, CoreColumnsWhenCoresAreAskedFor) {
  decision_record r = decided_record();
  record_columns c;
  r.formula = "p ; q ;\t~p";
  r.verdict = embed::verdict::unsatisfiable;
  c.with_core = true;
  r.core = std::vector<column_span>{{1, 1}, {9, 10}};
  r.core_seconds = 0.03125;
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: unsatisfiable  pre-tableau 4+3  tableau 0+2  seconds "
            "0.500000 0.250000 0.125000  core 1-1 \"p\", 9-10 \"~p\" in "
            "0.031250 s  p ; q ;\\x09~p\n");
  // CSV gives the spans alone, separated by a blank, so the field needs no quoting; a reader of
  // the CSV finds the texts by cutting the formula column at these positions.
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,p ; q ;\t~p,unsatisfiable,4,3,0,2,0.500000,0.250000,"
            "0.125000,1-1 9-10,0.031250\r\n");
  EXPECT_EQ(format_record(r, c, output_format::json),
            "{\"source\":\"f.txt\",\"line\":7,\"formula\":\"p ; q ;\\u0009~p\","
            "\"verdict\":\"unsatisfiable\"," +
                decided_json_counts_and_times +
                ",\"core\":[{\"first\":1,\"last\":1,\"text\":\"p\"},"
                "{\"first\":9,\"last\":10,\"text\":\"~p\"}],"
                "\"core_seconds\":0.031250}\n");
  EXPECT_EQ(csv_header(embed::engine::fast, false, true)
                .substr(csv_header(embed::engine::fast).size() - 2),
            ",core,core_seconds\r\n");
  // Models and cores together: the model columns first.
  EXPECT_EQ(csv_header(embed::engine::exact, true, true)
                .substr(csv_header(embed::engine::exact).size() - 2),
            ",model_states,certified,model_seconds,core,core_seconds\r\n");
  // Models are now asked for but the record has none. The three model fields are still written,
  // empty, which is why four commas stand between the last time and the core: the columns keep
  // their places whatever a record holds.
  c.with_model = true;
  EXPECT_NE(format_record(r, c, output_format::csv)
                .find("0.125000,,,,1-1 9-10,0.031250\r\n"),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::json)
                .find("\"model_seconds\":null,\"core\":[{"),
            std::string::npos);
  // No core: nothing in text, empty CSV fields, null in JSON.
  c.with_model = false;
  // core_seconds keeps its 0.03125, but without a core it has to be printed as empty or null, as
  // the checks below require.
  r.core.reset();
  EXPECT_EQ(format_record(r, c, output_format::text).find("core"),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::csv).find("0.125000,,\r\n"),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::json)
                .find(",\"core\":null,\"core_seconds\":null}\n"),
            std::string::npos);
}

// With --explain every record lists the removed vertices: one line each
// after the record in text, a compact column in CSV, objects in JSON; null
// (empty) for a record not decided.
TEST(Record_format, EliminatedVerticesWhenExplanationsAreAskedFor) {
  decision_record r = decided_record();
  record_columns c;
  r.formula = "p /\\ ~p";
  r.verdict = embed::verdict::unsatisfiable;
  c.with_explanation = true;
  // The fields are the vertex, the phase, the round, the rule and the reason. The second reason
  // holds quotes to show that the text format prints them as they are and JSON escapes them.
  r.eliminated = std::vector<embed::eliminated_vertex>{
      {"P0", "prestate elimination", 1, "prestate", "P0 is bypassed."},
      {"S1", "state elimination", 2, "E2", "S1 is \"inconsistent\"."}};
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: unsatisfiable  pre-tableau 4+3  tableau 0+2  seconds "
            "0.500000 0.250000 0.125000  p /\\ ~p\n"
            "  P0 prestate, prestate elimination round 1: P0 is bypassed.\n"
            "  S1 E2, state elimination round 2: S1 is \"inconsistent\".\n");
  // The column holds vertex, rule and round, with semicolons between the vertices. Phase and
  // reason are left out, which keeps commas and quotes out of this field.
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,p /\\ ~p,unsatisfiable,4,3,0,2,0.500000,0.250000,"
            "0.125000,P0 prestate 1;S1 E2 2\r\n");
  EXPECT_EQ(format_record(r, c, output_format::json),
            "{\"source\":\"f.txt\",\"line\":7,\"formula\":\"p /\\\\ ~p\","
            "\"verdict\":\"unsatisfiable\"," +
                decided_json_counts_and_times +
                ",\"eliminated\":[{\"vertex\":\"P0\",\"phase\":\"prestate "
                "elimination\",\"round\":1,\"rule\":\"prestate\",\"reason\":"
                "\"P0 is bypassed.\"},{\"vertex\":\"S1\",\"phase\":\"state "
                "elimination\",\"round\":2,\"rule\":\"E2\",\"reason\":\"S1 is "
                "\\\"inconsistent\\\".\"}]}\n");
  // After the core columns.
  EXPECT_EQ(csv_header(embed::engine::exact, false, true, true)
                .substr(csv_header(embed::engine::exact).size() - 2),
            ",core,core_seconds,eliminated\r\n");
  r.eliminated.reset();
  // Each explanation line is a line end followed by two blanks, so the absence of that sequence
  // shows that no such line was written.
  EXPECT_EQ(format_record(r, c, output_format::text).find("\n  "),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::csv).find("0.125000,\r\n"),
            std::string::npos);
  EXPECT_NE(format_record(r, c, output_format::json).find(",\"eliminated\":null}"),
            std::string::npos);
}

TEST(Record_format, UndecidedRecordsHaveEmptyCountsAndTimes) {
  decision_record r = decided_record();
  record_columns c;
  // Only the verdict changes: the record still holds its counts and times. The formatter has to
  // hide them by looking at the verdict, and the search for 0.5 below would find the construction
  // time if it did not. In the output the stopped verdict reads "timeout".
  r.verdict = embed::verdict::stopped;
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: timeout  p, \"q\"\n");
  // Seven commas follow the verdict, for the four counts and the three times, so the row has as
  // many fields as a decided one.
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,\"p, \"\"q\"\"\",timeout,,,,,,,\r\n");
  const std::string json = format_record(r, c, output_format::json);
  EXPECT_NE(json.find("\"tableau_states\":null,"), std::string::npos);
  EXPECT_EQ(json.find("0.5"), std::string::npos);
}

// A fast record: the tableau counts empty (null), then the time of the
// whole decision and the engine's own figures.
TEST(Record_format, FastRecordsCarryTheEnginesFigures) {
  decision_record r = decided_record();
  record_columns c;
  r.engine = embed::engine::fast;
  // These zeros are not printed. It is the engine that makes the four tableau columns empty, which
  // keeps "not measured" apart from a count of 0.
  r.counts = {};
  r.seconds = 0.75;
  // In the order of the columns: prestates, states, SAT calls, cache hits, eliminated, learnt,
  // rounds. The phase times that decided_record() set are still in the record, but a fast record
  // prints only the time of the whole decision.
  r.figures = {5, 4, 9, 2, 1, 1, 3};
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: satisfiable  seconds 0.750000 prestates 5 states 4 "
            "sat_calls 9 cache_hits 2 eliminated 1 learnt 1 rounds 3  "
            "p, \"q\"\n");
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,\"p, \"\"q\"\"\",satisfiable,,,,,0.750000,5,4,9,2,1,1,3\r\n");
  EXPECT_EQ(format_record(r, c, output_format::json),
            "{\"source\":\"f.txt\",\"line\":7,\"formula\":\"p, \\\"q\\\"\","
            "\"verdict\":\"satisfiable\",\"pretableau_prestates\":null,"
            "\"pretableau_states\":null,\"tableau_prestates\":null,"
            "\"tableau_states\":null,\"seconds\":0.750000,\"prestates\":5,"
            "\"states\":4,\"sat_calls\":9,\"cache_hits\":2,"
            "\"eliminated\":1,\"learnt\":1,\"rounds\":3}\n");
  r.verdict = embed::verdict::stopped;
  EXPECT_EQ(format_record(r, c, output_format::text),
            "f.txt:7: timeout  p, \"q\"\n");
  // Twelve commas: four tableau counts, the seconds and seven figures, all empty because the
  // verdict is a timeout.
  EXPECT_EQ(format_record(r, c, output_format::csv),
            "f.txt,7,\"p, \"\"q\"\"\",timeout,,,,,,,,,,,,\r\n");
  EXPECT_EQ(format_record(r, c, output_format::json).find("0.75"),
            std::string::npos);
  // The header names the same fields, in the same order.
  const std::string header = csv_header(embed::engine::fast);
  EXPECT_EQ(header, "source,line,formula,verdict,pretableau_prestates,"
                    "pretableau_states,tableau_prestates,tableau_states,"
                    "seconds,prestates,states,sat_calls,cache_hits,eliminated,"
                    "learnt,rounds\r\n");
}

TEST(Record_format, CsvHeaderNamesEveryField) {
  const std::string header = csv_header();
  // Ten commas make eleven columns: source, line, formula, verdict, four counts and three times.
  EXPECT_EQ(std::count(header.begin(), header.end(), ','), 10);
  EXPECT_EQ(header.substr(header.size() - 2), "\r\n");
  // The JSON keys are the CSV columns.
  const std::string json = format_record(decided_record(), {}, output_format::json);
  // The line end is cut off first, or the last name would carry it along and match no JSON key.
  std::istringstream columns(header.substr(0, header.size() - 2));
  for (std::string c; std::getline(columns, c, ',');)
    EXPECT_NE(json.find("\"" + c + "\":"), std::string::npos) << c;
}

// ---------------------------------------------------------------------------
// Pictures

TEST(Dot_writer, LongEdgeLabelsKeepWholeVectorsAndTheCount) {
  // A text within the limit is returned as it is, without the count of vectors.
  EXPECT_EQ(edge_label("(0,1)(1,0)", 2), "(0,1)(1,0)");
  std::string moves;
  for (int i = 0; i < 20; ++i)
    moves += "(" + std::to_string(i) + ",0)";
  const std::string label = edge_label(moves, 20);
  // "... 20 vectors" is 14 characters long: three dots, a blank, two digits, a blank and seven
  // letters.
  EXPECT_EQ(label.substr(label.size() - 14), "... 20 vectors");
  std::string kept = label.substr(0, label.find("..."));
  EXPECT_LE(kept.size(), longest_edge_label);
  // Searching backwards from position 0 can match only at the start, so this checks that the kept
  // part is a prefix of the moves. The next check adds that it ends with a whole vector.
  EXPECT_EQ(moves.rfind(kept, 0), 0u);
  EXPECT_EQ(kept.back(), ')');
  // Exactly at the limit: kept whole.
  std::string at_limit(longest_edge_label - 2, '0');
  at_limit = "(" + at_limit + ")";
  EXPECT_EQ(edge_label(at_limit, 1), at_limit);
  // Only the leading vectors, past the limit: the same label.
  const std::size_t past = moves.find(')', longest_edge_label) + 1;
  EXPECT_EQ(edge_label(moves.substr(0, past), 20), label);
}

TEST(Dot_writer, VerticesAndEdgesWithTheirAttributes) {
  embed::graph_snapshot g;
  // The first flag adds "(inconsistent)" and the red dashes, the last one the thick border and the
  // blue filling. The kind selects the shape, box for a prestate and ellipse for a state.
  g.vertices = {
      {"P0", embed::vertex_kind::prestate, false, "p /\\ \"q\"", true},
      {"S1", embed::vertex_kind::state, false, "p ; <<1>>XT", false},
      {"S2", embed::vertex_kind::state, true, "p ; ~p", false},
  };
  // Edges refer to vertices by their position in the list above, which is also the number in v0,
  // v1 and v2, so reordering the vertices changes the meaning of the edges. An empty label gives
  // an edge without attributes.
  g.edges = {{0, 1, "", 0}, {1, 1, "(0)", 1}, {0, 2, "", 0}};
  const std::string dot = dot_of_graph(g, "pretableau");
  // The line break inside a label is the two characters \n, which Graphviz interprets, and not a
  // line end in the file. The backslash of a formula must be doubled for the same reason.
  EXPECT_EQ(dot,
            "digraph \"pretableau\" {\n"
            "  node [fontname=\"Helvetica\"];\n"
            "  edge [fontname=\"Helvetica\", fontsize=10];\n"
            "  v0 [label=\"P0\\np /\\\\ \\\"q\\\"\", shape=box, penwidth=3, "
            "style=filled, fillcolor=lightblue];\n"
            "  v1 [label=\"S1\\np ; <<1>>XT\", shape=ellipse];\n"
            "  v2 [label=\"S2 (inconsistent)\\np ; ~p\", shape=ellipse, "
            "color=red, fontcolor=red, style=dashed];\n"
            "  v0 -> v1;\n"
            "  v1 -> v1 [label=\"(0)\"];\n"
            "  v0 -> v2;\n"
            "}\n");
}

// With the trace, removed vertices are grey with their rule and round and
// their reason as the tooltip; an inconsistent one keeps its red dashes.
TEST(Dot_writer, RemovedVerticesAreMarkedWithTheirRule) {
  embed::graph_snapshot g;
  g.vertices = {
      {"P0", embed::vertex_kind::prestate, false, "p", true},
      {"S1", embed::vertex_kind::state, false, "p", false},
      {"S2", embed::vertex_kind::state, true, "p ; ~p", false},
  };
  // Entries are matched to vertices by name: P0 has no entry and must keep its ordinary look,
  // checked first below. The rounds differ so that a mixed-up entry would show in the label.
  const std::vector<embed::eliminated_vertex> eliminated{
      {"S1", "state elimination", 2, "E3", "S1 cannot \"realise\"."},
      {"S2", "state elimination", 1, "E2", "S2 is inconsistent."}};
  const std::string dot = dot_of_graph(g, "pretableau", &eliminated);
  EXPECT_NE(dot.find("  v0 [label=\"P0\\np\", shape=box, penwidth=3, "
                     "style=filled, fillcolor=lightblue];\n"),
            std::string::npos)
      << dot;
  EXPECT_NE(
      dot.find("  v1 [label=\"S1 removed by E3, round 2\\np\", "
               "shape=ellipse, style=filled, fillcolor=gray90, "
               "fontcolor=gray40, tooltip=\"S1 cannot \\\"realise\\\".\"];"),
      std::string::npos)
      << dot;
  // Two styles in one attribute need quotes because of the comma. The border stays red to show the
  // inconsistency, while the text turns grey as for other removed vertices.
  EXPECT_NE(
      dot.find("  v2 [label=\"S2 (inconsistent) removed by E2, round "
               "1\\np ; ~p\", shape=ellipse, color=red, fontcolor=gray40, "
               "style=\"dashed,filled\", fillcolor=gray90, "
               "tooltip=\"S2 is inconsistent.\"];"),
      std::string::npos)
      << dot;
}

// ---------------------------------------------------------------------------
// Option tables

// A table with one option of each way of taking a value, kept in `kept`.
struct option_table_fixture {
  std::vector<std::string> kept;
  std::vector<option_line> table() {
    // Makes the callback that records an option as NAME=VALUE. It captures the fixture's address,
    // so a table may be used only while its fixture is alive. The name is held as a view, which is
    // fine for the string literals passed here but would dangle for a temporary string.
    auto keep = [this](std::string_view name) {
      return [this, name](const option_value& v) {
        kept.push_back(std::string(name) + "=" + v.text);
      };
    };
    // Designated initialisers have to follow the order in which option_line declares its fields;
    // that is why value_optional and fault stand after keep.
    return {
        {.name = "-e", .value_name = "TEXT", .kind = value_kind::text,
         .expected = "a text", .help = "any text", .keep = keep("-e")},
        {.name = "--size", .value_name = "N", .kind = value_kind::count,
         .low = 2, .high = 9, .expected = "a whole number from 2 to 9",
         .help = "a size\nover two lines", .keep = keep("--size")},
        {.name = "--out", .value_name = "DIR", .kind = value_kind::name,
         .expected = "a folder name", .help = "a folder",
         .keep = keep("--out"), .value_optional = true},
        {.name = "--quiet", .help = "a flag", .keep = keep("--quiet")},
        {.name = "--even", .value_name = "WORD", .kind = value_kind::text,
         .expected = "a word", .help = "a word of even length",
         .keep = keep("--even"),
         .fault = [](const std::string& word) -> std::string {
           // An empty string accepts the value; any other text is the reason that ends the error
           // message. A word of length 0 is even, so the empty word is accepted.
           return word.size() % 2 == 0 ? "" : "its length is odd";
         }},
    };
  }
  // What was kept, then the operands, or the error message.
  std::vector<std::string> read(const std::vector<std::string>& words,
                                operand_place place) {
    // One fixture serves all cases of a test, so values from the case before must go first.
    kept.clear();
    auto read = read_command_line(table(), words, place);
    // On an error the message is the whole result, and options read before the bad one are not
    // shown: --even=ab followed by --even abc gives just the error.
    if (auto* e = std::get_if<option_error>(&read))
      return {"error: " + e->message};
    // The options come first, then the operands, then help, whatever their order on the command
    // line. So "a --quiet" is seen as --quiet= followed by operand a.
    std::vector<std::string> seen = kept;
    for (const std::string& operand : std::get<read_command>(read).operands)
      seen.push_back("operand " + operand);
    if (std::get<read_command>(read).help)
      seen.push_back("help");
    return seen;
  }
};

TEST(Option_table, EachWayOfTakingAValue) {
  using words = std::vector<std::string>;
  // Beyond the notes between the cases: a lone "-" is an operand and not an option; a short option
  // is not split at "=", so -e=x is unknown as a whole; and an empty value is accepted for a text
  // but refused for a name, as --even "" and --out= show.
  const struct {
    words given;
    // With anywhere, options are still recognised after an operand; with last, every word after
    // the first operand is an operand, even -h.
    operand_place place;
    words seen;
  } cases[] = {
      // A short option takes the next word, whatever it is.
      {{"-e", "-x", "-e", ""}, operand_place::anywhere, {"-e=-x", "-e="}},
      {{"--size=3", "--size", "9"}, operand_place::anywhere,
       {"--size=3", "--size=9"}},
      // An optional value comes only after "=".
      {{"--out", "d", "--out=e"}, operand_place::anywhere,
       {"--out=", "--out=e", "operand d"}},
      {{"a", "--quiet", "-", "b", "-h"}, operand_place::anywhere,
       {"--quiet=", "operand a", "operand -", "operand b", "help"}},
      // The first operand ends the options.
      {{"--quiet", "a", "--size=3", "-h"}, operand_place::last,
       {"--quiet=", "operand a", "operand --size=3", "operand -h"}},
      {{"--size=1"}, operand_place::anywhere,
       {"error: bad value '1' for option --size: expected a whole number "
        "from 2 to 9"}},
      {{"--size"}, operand_place::anywhere,
       {"error: option --size needs a value: a whole number from 2 to 9"}},
      {{"-e"}, operand_place::last,
       {"error: option -e needs a value: a text"}},
      {{"--out="}, operand_place::anywhere,
       {"error: bad value '' for option --out: expected a folder name"}},
      {{"--quiet=no"}, operand_place::anywhere,
       {"error: option --quiet takes no value"}},
      {{"--loud=yes"}, operand_place::anywhere,
       {"error: unknown option '--loud'"}},
      {{"-q"}, operand_place::last, {"error: unknown option '-q'"}},
      {{"-e=x"}, operand_place::anywhere, {"error: unknown option '-e=x'"}},
      // A value the kind takes may still be refused, saying why.
      {{"--even=ab", "--even", "abc"}, operand_place::anywhere,
       {"error: bad value 'abc' for option --even: its length is odd"}},
      {{"--even", "", "--even=ab"}, operand_place::anywhere,
       {"--even=", "--even=ab"}},
  };
  option_table_fixture fixture;
  for (const auto& c : cases)
    EXPECT_EQ(fixture.read(c.given, c.place), c.seen)
        << ::testing::PrintToString(c.given);
}

TEST(Option_table, HelpLinesAndTheOneLineError) {
  option_table_fixture fixture;
  // The help texts start in one column, and a line end inside a help text continues in that same
  // column. A short option is shown with a blank before its value, a long one with "=", and an
  // optional value in brackets. The -h line is added by options_help itself and is not part of the
  // table.
  EXPECT_EQ(options_help(fixture.table()),
            "  -e TEXT            any text\n"
            "  --size=N           a size\n"
            "                     over two lines\n"
            "  --out[=DIR]        a folder\n"
            "  --quiet            a flag\n"
            "  --even=WORD        a word of even length\n"
            "  -h, --help         this text\n");
  EXPECT_EQ(bad_command_line("prog", "unknown option '--loud'"),
            "prog: unknown option '--loud'; see prog --help\n");
}

// ---------------------------------------------------------------------------
// The command line of vorn-check

TEST(Check_options, AcceptedCommandLines) {
  auto parsed = parse_check_options(
      {"-f", "p", "-F", "-", "--format=json", "--timeout", "2.5", "--jobs=3",
       "--memory=512", "--dot=out", "-f", "-q"});
  // Stops the test when the result is an error, since the std::get below would throw on the wrong
  // alternative.
  ASSERT_TRUE(std::holds_alternative<check_options>(parsed));
  const auto& o = std::get<check_options>(parsed);
  // Formulas and files share one list in the order given, because the records are later written in
  // that order.
  ASSERT_EQ(o.sources.size(), 3u);
  EXPECT_FALSE(o.sources[0].is_file);
  EXPECT_EQ(o.sources[0].value, "p");
  EXPECT_TRUE(o.sources[1].is_file);
  EXPECT_EQ(o.sources[1].value, "-");
  EXPECT_EQ(o.sources[2].value, "-q"); // a formula, whatever it looks like
  EXPECT_EQ(o.format, output_format::json);
  EXPECT_DOUBLE_EQ(o.timeout_seconds, 2.5);
  EXPECT_EQ(o.jobs, 3u);
  EXPECT_EQ(o.memory_mb, 512u);
  EXPECT_EQ(o.dot_directory, "out");
  EXPECT_EQ(o.engine, embed::engine::exact);
  for (const auto& [word, engine] :
       {std::pair{"--engine=fast", embed::engine::fast},
        std::pair{"--engine=exact", embed::engine::exact}}) {
    auto chosen = parse_check_options({word, "-f", "p"});
    ASSERT_TRUE(std::holds_alternative<check_options>(chosen)) << word;
    EXPECT_EQ(std::get<check_options>(chosen).engine, engine) << word;
  }

  auto defaults = parse_check_options({"-f", "p"});
  const auto& d = std::get<check_options>(defaults);
  EXPECT_EQ(d.format, output_format::text);
  // Zero stands for no limit given. It cannot be confused with a value from the command line, as
  // --timeout=0 is among the rejected cases below.
  EXPECT_EQ(d.timeout_seconds, 0);
  EXPECT_EQ(d.jobs, 1u);
  EXPECT_EQ(d.memory_mb, 0u);
  EXPECT_FALSE(d.core);
  EXPECT_FALSE(d.explain);
  // An explanation can go together with pictures under the default engine; both --explain and
  // --dot are refused with --engine=fast.
  EXPECT_TRUE(std::get<check_options>(
                  parse_check_options({"-f", "p", "--explain", "--dot=d"}))
                  .explain);
  // Help is accepted without a formula, which would otherwise be the error "no formula given".
  EXPECT_TRUE(std::get<check_options>(parse_check_options({"--help"})).help);
  // --agents: a number is the least number of agents of CL problems, a list
  // (or one name) declares the agents of the formulas.
  const struct {
    const char* value;
    // Stays 0 when the value is a list. A single number sets this field, but from the first comma
    // on numbers are names too: "3" means at least three agents, while "3,1" declares the agents 3
    // and 1, in that order and not sorted.
    std::size_t cl_agents;
    std::vector<std::string> declared;
  } agents_cases[] = {
      {"3", 3, {}},
      {"100000", 100000, {}},
      {"robot,env", 0, {"robot", "env"}},
      {" robot , env_2 ", 0, {"robot", "env_2"}},
      {"robot", 0, {"robot"}},
      {"1,2", 0, {"1", "2"}},
      {"3,1", 0, {"3", "1"}},
  };
  for (const auto& c : agents_cases) {
    auto read = parse_check_options({"-f", "p", std::string("--agents=") + c.value});
    ASSERT_TRUE(std::holds_alternative<check_options>(read)) << c.value;
    EXPECT_EQ(std::get<check_options>(read).cl_agents, c.cl_agents) << c.value;
    EXPECT_EQ(std::get<check_options>(read).declared_agents, c.declared)
        << c.value;
  }
  EXPECT_TRUE(std::get<check_options>(defaults).declared_agents.empty());
  // --core takes no value, goes with either engine and with models.
  for (const std::vector<std::string>& words :
       std::vector<std::vector<std::string>>{
           {"--core", "-f", "p"},
           {"-f", "p", "--engine=fast", "--core"},
           {"--model", "m", "--core", "-f", "p"}}) {
    auto with_core = parse_check_options(words);
    ASSERT_TRUE(std::holds_alternative<check_options>(with_core))
        << ::testing::PrintToString(words);
    EXPECT_TRUE(std::get<check_options>(with_core).core);
  }
}

TEST(Check_options, RejectedCommandLinesNameTheOption) {
  // Each message need only contain the given piece, which leaves the wording free except where a
  // whole sentence is listed. Some cases fix which error wins: --core= without a formula reports
  // the value and not the absent formula. The twenty-digit numbers check that overflow is reported
  // and does not wrap round to a valid number.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
      {{}, "no formula given"},
      {{"--format=xml", "-f", "p"}, "--format"},
      {{"--timeout=0", "-f", "p"}, "--timeout"},
      {{"--timeout=-1", "-f", "p"}, "--timeout"},
      {{"--timeout=1e3", "-f", "p"}, "--timeout"},
      {{"--timeout=nan", "-f", "p"}, "--timeout"},
      {{"--jobs=0", "-f", "p"}, "--jobs"},
      {{"--jobs=2x", "-f", "p"}, "--jobs"},
      {{"--jobs=99999999999999999999", "-f", "p"}, "--jobs"},
      {{"--memory=", "-f", "p"}, "--memory"},
      {{"--dot=", "-f", "p"}, "--dot"},
      {{"--engine=quick", "-f", "p"}, "--engine"},
      {{"--engine=", "-f", "p"}, "--engine"},
      {{"--core=yes", "-f", "p"}, "--core takes no value"},
      {{"--core="}, "--core takes no value"},
      {{"--explain=yes", "-f", "p"}, "--explain takes no value"},
      {{"--explain", "--engine=fast", "-f", "p"}, "--explain"},
      {{"--core"}, "no formula given"},
      {{"--engine=fast", "--dot=d", "-f", "p"}, "--dot"},
      {{"--agents=0", "-f", "p"},
       "bad value '0' for option --agents: expected a whole number of "
       "agents from 1 to 100000"},
      {{"--agents=99999999999999999999", "-f", "p"},
       "expected a whole number of agents from 1 to 100000"},
      {{"--agents=", "-f", "p"}, "an agent is a name"},
      {{"--agents=a,,b", "-f", "p"}, "not ''"},
      {{"--agents=a b", "-f", "p"}, "not 'a b'"},
      {{"--agents=a,b,a", "-f", "p"},
       "bad value 'a,b,a' for option --agents: agent 'a' declared twice"},
      {{"--agents=a,1", "-f", "p"}, "agents named and numbered"},
      {{"--agents=1,99999999999999999999", "-f", "p"},
       "agent number 99999999999999999999 too large"},
      {{"--agents=a", "--syntax=vorn", "-f", "p"},
       "cannot be used with --syntax=vorn"},
      {{"-f", "p", "--jobs"},
       "option --jobs needs a value: a whole number from 1 to 256"},
      {{"-f"}, "option -f needs a value: a formula"},
      {{"-F"}, "option -F needs a value: a file name"},
      {{"-F", ""}, "bad value '' for option -F: expected a file name"},
      {{"--colour=red", "-f", "p"}, "unknown option '--colour'"},
      {{"-x", "-f", "p"}, "unknown option '-x'"},
      {{"-f", "p", "-"}, "unexpected argument '-'"},
      {{"formula.txt"}, "'formula.txt'"},
  };
  for (const auto& [words, named] : cases) {
    auto parsed = parse_check_options(words);
    ASSERT_TRUE(std::holds_alternative<option_error>(parsed))
        << ::testing::PrintToString(words);
    EXPECT_NE(std::get<option_error>(parsed).message.find(named),
              std::string::npos)
        << std::get<option_error>(parsed).message;
  }
}

// ---------------------------------------------------------------------------
// Batch input

// Every step of a batch read to its end, one line each: "item SOURCE:LINE:
// FORMULA", with " [ERROR]" when the item has an error, or "problem TEXT".
std::vector<std::string> steps_of(batch_reader& reader) {
  std::vector<std::string> seen;
  while (true) {
    // The argument asks for a blocking read, so each call returns a finished step.
    batch_reader::step s = reader.next(true);
    if (s.what == batch_reader::step::kind::end)
      return seen;
    // A problem belongs to a source that could not be read and has no formula, while an item with
    // an error still has its place and line. The two are therefore told apart by kind and not by
    // an error text.
    if (s.what == batch_reader::step::kind::problem)
      seen.push_back("problem " + s.problem);
    else if (s.what == batch_reader::step::kind::item)
      seen.push_back("item " + s.item.source + ":" +
                     std::to_string(s.item.line) + ":" + s.item.formula +
                     (s.item.error.empty() ? "" : " [" + s.item.error + "]"));
    else
      seen.push_back("waiting"); // a blocking read never waits
  }
}

TEST(Batch_input, LinesCommentsAndLineEnds) {
  for (const char* text :
       {"p\n\n# a comment\n  # indented comment\n \t\nq\r\n<<1>>Xr",
        "p\n\n# a comment\n  # indented comment\n \t\nq\r\n<<1>>Xr\n"}) {
    std::istringstream in(text);
    batch_reader reader({{true, "-"}}, in, -1);
    // The carriage return is dropped; a final line end is not needed.
    EXPECT_EQ(steps_of(reader), (std::vector<std::string>{
                                    "item -:1:p", "item -:6:q", "item -:7:<<1>>Xr"}));
  }
  std::istringstream empty;
  batch_reader reader({{true, "-"}}, empty, -1);
  EXPECT_EQ(steps_of(reader), std::vector<std::string>{});
}

TEST(Batch_input, UnreadableSourcesAreNamedAndTheOthersRead) {
  // The process number in the name keeps test processes that run at the same time out of each
  // other's folder.
  const fs::path dir = fs::temp_directory_path() /
                       ("vorn_batch_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::string good = (dir / "good.txt").string();
  // The stream is a temporary: it is closed, and the file written out, at the end of this
  // statement, before the reader opens it.
  std::ofstream(good) << "p\nq\n";
  const std::string missing = (dir / "missing.txt").string();
  std::istringstream standard_input("r\n");
  batch_reader reader({{false, "x"},
                       {true, missing},
                       {true, dir.string()},
                       {true, good},
                       {true, "-"},
                       {true, "-"}, // read to its end already
                       {false, "y"}},
                      standard_input, -1);
  EXPECT_EQ(steps_of(reader),
            (std::vector<std::string>{
                "item -f:1:x",
                "problem cannot read '" + missing +
                    "': No such file or directory",
                "problem cannot read '" + dir.string() + "': Is a directory",
                "item " + good + ":1:p", "item " + good + ":2:q",
                "item -:1:r", "item -f:2:y"}));
  fs::remove_all(dir);
}

// The lines of a text under small bounds, as the reader gives them: the
// line, "too long", or the way it ends.
std::vector<std::string> lines_read(const std::string& text,
                                    read_bounds bounds) {
  std::istringstream in(text);
  line_reader reader(in, bounds);
  std::vector<std::string> seen;
  // The loop has no condition of its own: continue inside the switch asks for the next line, and
  // the other branches return.
  for (std::string line;;) {
    switch (reader.next(line, true)) {
    case line_reader::result::line:
      seen.push_back(std::to_string(reader.line_number()) + ":" + line);
      continue;
    // A line over its bound is skipped, not fatal: it keeps its number and reading goes on behind
    // its line end. Passing the bound of the whole source, the next case, ends the reading.
    case line_reader::result::too_long:
      seen.push_back(std::to_string(reader.line_number()) + ": too long");
      continue;
    case line_reader::result::source_too_long:
      seen.push_back("source too long");
      return seen;
    case line_reader::result::end:
      return seen;
    default:
      seen.push_back("unexpected");
      return seen;
    }
  }
}

TEST(Line_reader, LinesAndSourcesWithinTheirBounds) {
  using lines = std::vector<std::string>;
  const read_bounds small{4, 1000};
  const struct {
    const char* what;
    std::string text;
    read_bounds bounds;
    lines expected;
  } cases[] = {
      {"empty", "", small, {}},
      {"no final line end", "ab\ncd", small, {"1:ab", "2:cd"}},
      {"line ends of Windows", "ab\r\n\r\ncd\r", small,
       {"1:ab", "2:", "3:cd"}},
      {"at the bound", "abcd\n", small, {"1:abcd"}},
      {"past the bound, then a line", "abcdef\ngh\n", small,
       {"1: too long", "2:gh"}},
      {"past the bound at the end", "ab\nabcdefgh", small,
       {"1:ab", "2: too long"}},
      {"a long line of many chunks", std::string(200000, 'x') + "\nok",
       {4, 1000000}, {"1: too long", "2:ok"}},
      {"an endless source", std::string(300000, 'x'), {4, 100000},
       {"1: too long", "source too long"}},
      {"many short lines past the source bound",
       [] {
         // Builds 200000 bytes of two-byte lines against a source bound of 1000. No single line is
         // too long, so only the bound on the source can stop the reader.
         std::string t;
         for (int i = 0; i < 100000; ++i)
           t += "p\n";
         return t;
       }(),
       {4, 1000},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    lines seen = lines_read(c.text, c.bounds);
    // This case has no exact list of lines, so its empty expected list is not compared. The checks
    // ask instead that reading stopped early, gave whole lines from the start and ended with the
    // message for the source.
    if (std::string(c.what) == "many short lines past the source bound") {
      // The source ends at about its bound, with whole lines before.
      ASSERT_FALSE(seen.empty());
      EXPECT_EQ(seen.back(), "source too long");
      EXPECT_LT(seen.size(), 100000u);
      EXPECT_EQ(seen.front(), "1:p");
      continue;
    }
    EXPECT_EQ(seen, c.expected);
  }
}

// Read without blocking from a pipe, a line is given as soon as it is
// whole; the reader then waits for more instead of blocking.
TEST(Line_reader, APipeIsReadAsItsLinesArrive) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  line_reader reader(fds[0], true, {});
  std::string line;
  // Nothing has been written yet, but the writing end is open, so this is a wait and not the end.
  EXPECT_EQ(reader.next(line, false), line_reader::result::waiting);
  // One whole line and the beginning of the next in a single write, so the reader has to keep the
  // q it has already taken from the pipe.
  ASSERT_EQ(::write(fds[1], "p\nq", 3), 3);
  EXPECT_EQ(reader.next(line, false), line_reader::result::line);
  EXPECT_EQ(line, "p");
  // The buffer holds only the unfinished q. A caller that polls must wait for the pipe now; if a
  // whole line were still buffered, polling could sleep although there is work to do.
  EXPECT_TRUE(reader.would_block());
  EXPECT_EQ(reader.next(line, false), line_reader::result::waiting);
  ASSERT_EQ(::write(fds[1], "r\n", 2), 2);
  EXPECT_EQ(reader.next(line, false), line_reader::result::line);
  // The q survived the waiting result and was joined with the r that came later.
  EXPECT_EQ(line, "qr");
  ::close(fds[1]);
  // With the last writing end closed the pipe reports its end, and with nothing left in the buffer
  // the result changes from waiting to end.
  EXPECT_EQ(reader.next(line, false), line_reader::result::end);
}

// ---------------------------------------------------------------------------
// Formula families

// Every random formula is accepted by the grammar and uses only agents 1 to
// the number asked for.
TEST(Formula_generator, RandomFormulasParseWithinTheirAgents) {
  // The star also accepts the empty coalition <<>>. The group catches the list of agents without
  // the brackets.
  const std::regex coalition("<<([0-9,]*)>>");
  for (long agents : {1L, 3L, 5L}) {
    for (std::uint64_t seed = 0; seed < 60; ++seed) {
      // Seed, size, agents, propositions. The sizes run from 0 to 24 and start again, so the 60
      // seeds cover each size at least twice.
      random_spec spec{seed, static_cast<long>(seed % 25), agents, 4};
      const std::string text = random_formula(spec);
      SCOPED_TRACE(text);
      vorn::formula_factory formulas;
      // The parser throws on text outside the grammar, so the absence of an exception is the check
      // itself.
      EXPECT_NO_THROW(vorn::parser_formula::parse(text, formulas));
      for (std::sregex_iterator it(text.begin(), text.end(), coalition), end;
           it != end; ++it) {
        // For <<>> the stream is empty and the loop runs no round, so std::stol is never given an
        // empty string.
        std::istringstream members((*it)[1].str());
        for (std::string a; std::getline(members, a, ',');)
          EXPECT_LE(std::stol(a), agents);
      }
    }
  }
}

TEST(Formula_generator, RandomFormulasAreFixedBySeedAndSize) {
  random_spec spec{42, 12, 3, 3};
  const std::string first = random_formula(spec);
  EXPECT_EQ(random_formula(spec), first);
  // Recorded once: the sequence must not depend on the standard library.
  EXPECT_EQ(random_formula({1, 6, 3, 3}),
            "<<>>X (p -> (~(q \\/ (<<1,2>>X (q /\\ r)))))");
  // Size 0 is a single proposition, and with three propositions its name is one letter. With
  // twenty the name starts with p, as the next check shows.
  EXPECT_EQ(random_formula({7, 0, 3, 3}).size(), 1u);
  EXPECT_EQ(random_formula({7, 0, 3, 20}).substr(0, 1), "p");
}

TEST(Formula_generator, FamilyTexts) {
  EXPECT_EQ(next_fan(2, 1), "<<1>>X p1 /\\ <<2>>X p2 /\\ ~<<1>>X q1");
  // The agents go round from 1 to 3, so the fourth level is agent 1 again. A chain can grow
  // without using more agents.
  EXPECT_EQ(until_chain(4),
            "<<1>>p1 U (<<2>>p2 U (<<3>>p3 U (<<1>>p4 U q)))");
  EXPECT_EQ(g_nest(2), "<<1,2>>G <<2,3>>G (p /\\ q) /\\ <<3>>X ~p");
  EXPECT_EQ(disj_width(2),
            "(p1 \\/ q1) /\\ (p2 \\/ q2) /\\ <<1>>G(p1 \\/ ~q1)");
  EXPECT_EQ(eventualities(3), "<<2>>F p1 /\\ <<3>>F p2 /\\ <<1>>F p3 /\\ "
                              "<<1>>G ~(p1 /\\ p2)");
  EXPECT_EQ(coalition_nest(4), "<<1>>X <<1,2>>G <<1,2,3>>F <<1,2,3,4>>X p");
  EXPECT_EQ(g_depth(3), "<<1>>G <<1>>G <<1>>G p");
  // A binary counter with c0 as the lowest bit: c0 flips in each step, and c1 flips when c0 is
  // true and otherwise stays. From 00, writing c1 first, it runs through 01 and 10 to 11, where
  // the eventuality at the end holds after three steps.
  EXPECT_EQ(ctl_counter(2),
            "~c0 /\\ ~c1 /\\ <<>>G (((c0 -> <<>>X ~c0) /\\ (~c0 -> <<>>X c0)) "
            "/\\ (((c0) -> ((c1 -> <<>>X ~c1) /\\ (~c1 -> <<>>X c1))) /\\ "
            "(~(c0) -> ((c1 -> <<>>X c1) /\\ (~c1 -> <<>>X ~c1))))) /\\ "
            "<<1>>F (c0 /\\ c1)");
  // The same counter with the goal turned round: c0 starts false and must be true one step later,
  // which contradicts the demand that it never be true.
  EXPECT_EQ(ctl_counter_unsat(1),
            "~c0 /\\ <<>>G (((c0 -> <<>>X ~c0) /\\ (~c0 -> <<>>X c0))) /\\ "
            "<<>>G ~(c0)");
  EXPECT_EQ(afeg(2), "<<>>G <<>>F p0 /\\ <<1>>F <<1>>G ~p0 /\\ "
                     "<<>>G <<>>F p1 /\\ <<1>>F <<1>>G ~p1");
  EXPECT_EQ(egaf(1),
            "<<>>G <<1>>F p0 /\\ <<1>>G <<>>F q0 /\\ <<>>G ~(p0 /\\ q0)");
  EXPECT_EQ(limclos(1),
            "~((<<>>G (p -> <<1>>X p)) -> (p -> <<1>>G p))");
  // Every family is tried with all its parameters equal to 1 and then to 5, so a new family is
  // covered by being listed in families().
  for (const family& f : families())
    for (long n : {1L, 5L}) {
      std::vector<long> values(f.parameters.size(), n);
      // Values that a family does not accept together give no text, and such a combination is
      // passed over.
      if (auto text = generate(f, values)) {
        SCOPED_TRACE(*text);
        vorn::formula_factory formulas;
        EXPECT_NO_THROW(vorn::parser_formula::parse(*text, formulas));
      }
    }
}

struct gen_case {
  std::vector<std::string> words;
  int status;
  std::string out;   // exact, when status is 0
  std::string named; // in the message, when status is 2
};

TEST(Gen_run, ValuesRangesAndErrors) {
  // A range gives one formula for each value, and combinations that break a family's rule are left
  // out: for next_fan 1..2 2 the pair 1 2 breaks M <= K and only 2 2 is printed. Without a range
  // the same breach is an error, as next_fan 2 3 shows. The random case without agents and
  // propositions prints the text recorded above for three of each.
  const std::vector<gen_case> cases{
      {{"until_chain", "1..3"}, 0,
       "<<1>>p1 U q\n<<1>>p1 U (<<2>>p2 U q)\n"
       "<<1>>p1 U (<<2>>p2 U (<<3>>p3 U q))\n",
       ""},
      {{"--with-parameters", "next_fan", "1..2", "2"}, 0,
       "# next_fan 2 2\n<<1>>X p1 /\\ <<2>>X p2 /\\ ~<<1>>X q1 /\\ ~<<2>>X "
       "q2\n",
       ""},
      {{"random", "1", "6"}, 0,
       "<<>>X (p -> (~(q \\/ (<<1,2>>X (q /\\ r)))))\n", ""},
      {{}, 2, "", "no family"},
      {{"fan"}, 2, "", "unknown family 'fan'"},
      {{"--verbose", "g_nest", "2"}, 2, "", "'--verbose'"},
      {{"g_nest"}, 2, "", "g_nest takes 1 value(s), 0 given"},
      {{"random", "1"}, 2, "", "random takes 2 to 4 value(s)"},
      {{"g_nest", "0"}, 2, "", "value '0' for N outside 1 to 100000"},
      {{"g_nest", "-3"}, 2, "", "bad value '-3' for N"},
      {{"g_nest", "x"}, 2, "", "bad value 'x' for N"},
      {{"g_nest", "3..1"}, 2, "", "empty range '3..1' for N"},
      {{"g_nest", "1.."}, 2, "", "bad value '1..' for N"},
      {{"next_fan", "2", "3"}, 2, "", "next_fan needs M <= K"},
      {{"random", "1", "5001"}, 2, "", "for SIZE outside 0 to 5000"},
      {{"random", "1", "5", "0"}, 2, "", "for AGENTS outside 1 to 1000"},
      {{"g_nest", "99999999999999999999999"}, 2, "", "for N"},
      {{"--clf=", "g_nest", "1"}, 2, "",
       "bad value '' for option --clf: expected a folder name"},
      {{"--clf", "--with-parameters", "g_nest", "1"}, 2, "",
       "--with-parameters does not go with --clf"},
      {{"--with-parameters=yes", "g_nest", "1"}, 2, "",
       "option --with-parameters takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    std::ostringstream out, err;
    EXPECT_EQ(run_gen("vorn-gen", c.words, out, err), c.status);
    if (c.status == 0) {
      EXPECT_EQ(out.str(), c.out);
      EXPECT_EQ(err.str(), "");
    } else {
      // One line, naming the argument, and where the usage is.
      const std::string message = err.str();
      EXPECT_EQ(message.rfind("vorn-gen: ", 0), 0u) << message;
      EXPECT_NE(message.find(c.named), std::string::npos) << message;
      EXPECT_TRUE(message.ends_with("; see vorn-gen --help\n")) << message;
      // The only line end is the one that closes the message.
      EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1);
    }
  }
}

TEST(Gen_run, HelpAndListShowTheOptionsAndFamilies) {
  // Each of these words wins over the unknown family after it, so the status is 0 and nothing goes
  // to the error stream.
  for (const std::string word : {"--help", "-h", "--list"}) {
    SCOPED_TRACE(word);
    std::ostringstream out, err;
    EXPECT_EQ(run_gen("vorn-gen", {word, "no_such_family"}, out, err), 0);
    EXPECT_EQ(out.str().rfind("usage: vorn-gen ", 0), 0u);
    EXPECT_NE(out.str().find("\n  --clf[=DIR]        write the problem"),
              std::string::npos);
    EXPECT_NE(out.str().find("\n  random SEED SIZE [AGENTS [PROPS]]\n"),
              std::string::npos);
    EXPECT_EQ(err.str(), "");
  }
}

// ---------------------------------------------------------------------------
// Certification

// A satisfiable verdict stands only with a model that the checker accepts:
// a wrong model, or none, gives an error record and exit status 1, and the
// other formulas of the batch keep their records.
TEST(Check_run, FailedCertificationIsAnErrorRecord) {
  using vorn::model::final_tableau;
  using vorn::model::game_model;
  // The real model with every proposition made false.
  auto falsified = [](const final_tableau& t) {
    // Starts from the model that the real builder makes, so only the labels are wrong. The formula
    // <<1>>F p needs p somewhere, and with every list of true propositions empty no state can
    // provide it.
    game_model m = vorn::model::build_model(t);
    for (auto& s : m.states)
      s.true_propositions.clear();
    return m;
  };
  auto refusing = [](const final_tableau&) -> game_model {
    // The text of this exception must reach the user: it reappears at the end of the verdict in
    // the third case.
    throw vorn::model::construction_error("no choice of successors");
  };
  const struct {
    const char* what;
    // An empty function leaves the choice to the program, which then uses its own builder.
    std::function<game_model(const final_tableau&)> builder;
    int status;
    std::string verdict; // of "<<1>>F p"
    std::string model_fields;
  } cases[] = {
      {"the real builder", {}, 0, "\"verdict\":\"satisfiable\"",
       "\"certified\":true"},
      {"a wrong model", falsified, 1,
       "\"verdict\":\"error: the model built for this satisfiable formula "
       "fails the model check\",\"pretableau_prestates\":null",
       "\"certified\":false"},
      {"no model", refusing, 1,
       "\"verdict\":\"error: no model could be built for this satisfiable "
       "formula: no choice of successors\"",
       "\"model_states\":null,\"certified\":false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    embed::decide_options base;
    // The only way into the run from outside the command line; the other settings of base keep
    // their defaults and the words below are parsed as usual.
    base.model_builder = c.builder;
    std::istringstream in;
    std::ostringstream out, err;
    const fs::path folder = fs::path(::testing::TempDir()) / "certification";
    // Both formulas go through one run, so the second shows that a failed certification does not
    // stop the batch or spoil its neighbour. The status is 1 as soon as one record is an error,
    // which is why it is compared once for the whole run.
    int status = run_check("vorn-check",
                           {"--format=json", "--model=" + folder.string(),
                            "-f", "<<1>>F p", "-f", "p /\\ ~p"},
                           in, out, err, nullptr, base);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(err.str(), "");
    std::istringstream records(out.str());
    std::string first, second;
    // JSON records take one line each and come in the order of the formulas, so the first line
    // belongs to <<1>>F p.
    std::getline(records, first);
    std::getline(records, second);
    EXPECT_NE(first.find(c.verdict), std::string::npos) << first;
    // When the check fails the counts are null as well: the verdict is withdrawn and must not look
    // like a decided record.
    EXPECT_NE(first.find(c.model_fields), std::string::npos) << first;
    // The unsatisfiable formula has no model to check.
    EXPECT_NE(second.find("\"verdict\":\"unsatisfiable\""), std::string::npos)
        << second;
  }
}

// ---------------------------------------------------------------------------
// Cores

// With --core, each unsatisfiable formula of several conjuncts gets its core,
// whatever the engine of the verdict; satisfiable ones, those of one
// conjunct, errors and CL problems get none; models still come with
// satisfiable verdicts.
TEST(Check_run, CoresOfUnsatisfiableFormulas) {
  const fs::path folder = fs::path(::testing::TempDir()) / "core-run";
  fs::create_directories(folder);
  const fs::path clf = folder / "clash.clf";
  // Written and closed within this statement, before either run reads it. The problem is
  // unsatisfiable, so its empty core comes from being a CL problem and not from its verdict.
  std::ofstream(clf) << "(i) p;\n~p.\n";
  for (const char* engine : {"--engine=exact", "--engine=fast"}) {
    SCOPED_TRACE(engine);
    // Five sources give five records in this order: a core of two conjuncts out of three, a
    // satisfiable formula, an unsatisfiable one with a single conjunct, a syntax error and the CL
    // problem.
    std::vector<std::string> words{
        "--core",  "--format=json", engine,     "-f", "p ; q ; ~p",
        "-f",      "p ; q",         "-f",       "~(p -> p)",
        "-f",      "p ; (q",        "-F",       clf.string()};
    // Models are asked for in the exact run only, and the last check of the loop looks for the
    // certificate in that run alone.
    if (std::string(engine) == "--engine=exact")
      words.push_back("--model=" + (folder / "models").string());
    std::istringstream in;
    std::ostringstream out, err;
    int status = run_check("vorn-check", words, in, out, err, nullptr);
    EXPECT_EQ(status, 1); // for the typo
    EXPECT_EQ(err.str(), "");
    std::istringstream records(out.str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(records, line);)
      lines.push_back(line);
    ASSERT_EQ(lines.size(), 5u) << out.str();
    // The closing brace is part of the text, which also fixes the core columns as the last ones of
    // the record.
    const std::string none = ",\"core\":null,\"core_seconds\":null}";
    EXPECT_NE(lines[0].find("\"verdict\":\"unsatisfiable\""),
              std::string::npos);
    EXPECT_NE(lines[0].find(",\"core\":[{\"first\":1,\"last\":1,\"text\":"
                            "\"p\"},{\"first\":9,\"last\":10,\"text\":\"~p\"}],"
                            "\"core_seconds\":"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("\"verdict\":\"satisfiable\""), std::string::npos);
    EXPECT_NE(lines[1].find(none), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("\"verdict\":\"unsatisfiable\""),
              std::string::npos);
    EXPECT_NE(lines[2].find(none), std::string::npos) << lines[2];
    EXPECT_NE(lines[3].find("\"verdict\":\"error: "), std::string::npos);
    EXPECT_NE(lines[3].find(none), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find("\"verdict\":\"unsatisfiable\""),
              std::string::npos);
    EXPECT_NE(lines[4].find(none), std::string::npos) << lines[4];
    if (std::string(engine) == "--engine=exact") {
      EXPECT_NE(lines[1].find("\"certified\":true"), std::string::npos)
          << lines[1];
    }
  }
}

// ---------------------------------------------------------------------------
// The pool of child processes

// The record goes through its JSON form whole: every field, text with line
// ends and quotes, numbers to the last bit, empty and present optionals.
TEST(Decision_record, RecordsSurviveTheTripThroughJson) {
  decision_record r;
  // The quotes here, and the tabs, line feeds and carriage returns in the fields below, would
  // break the JSON or split the line if any one field were written without escaping.
  r.source = "dir/f \"1\".txt";
  r.line = 12;
  r.formula = "p /\\ \tq";
  r.verdict = embed::verdict::error;
  r.error_message = "two\nlines";
  r.failure = embed::reading_failure{embed::reading_failure_kind::too_deep, 5,
                                     6, "~", "at most 10240 nested operators"};
  r.counts = {1, 2, 3, 4};
  // 0.1, 1e-9 and 12345.678 have no exact binary form. They are compared with EXPECT_EQ after the
  // trip, without tolerance, so the writer must print enough digits to restore the same double;
  // the six decimals of the output formats would not do.
  r.times = {0.1, 1e-9, 12345.678};
  r.problems = {"cannot write 'x'", "and\r\nmore"};
  r.model_states = 7;
  r.certified = false;
  r.model_seconds = 1.0 / 3.0;
  r.model_problem = "none\nbuilt";
  r.seconds = 2.5;
  r.figures = {1, 2, 3, 4, 5, 6, 7};
  r.core = std::vector<column_span>{{1, 8}, {16, 24}};
  r.core_seconds = 0.125;
  r.eliminated = std::vector<embed::eliminated_vertex>{
      {"P0", "prestate elimination", 1, "prestate", "P0 is\nbypassed."},
      {"S12", "state elimination", 3, "E3", "S12  cannot realise it."}};
  const std::string line = record_json(r);
  EXPECT_EQ(line.find('\n'), std::string::npos); // one line on the pipe
  auto back = record_from_json(line);
  // The reader returns an empty optional for anything it does not accept, so this has to hold
  // before the fields are looked at.
  ASSERT_TRUE(back);
  EXPECT_EQ(back->source, r.source);
  EXPECT_EQ(back->line, 12u);
  EXPECT_EQ(back->formula, r.formula);
  EXPECT_EQ(back->verdict, embed::verdict::error);
  EXPECT_EQ(back->error_message, "two\nlines");
  ASSERT_TRUE(back->failure);
  EXPECT_EQ(back->failure->kind, embed::reading_failure_kind::too_deep);
  EXPECT_EQ(back->failure->offset, 5u);
  EXPECT_EQ(back->failure->column, 6u);
  EXPECT_EQ(back->failure->found, "~");
  EXPECT_EQ(back->failure->expected, "at most 10240 nested operators");
  EXPECT_EQ(back->counts.pretableau_prestates, 1u);
  EXPECT_EQ(back->counts.tableau_states, 4u);
  EXPECT_EQ(back->times.construction, 0.1);
  EXPECT_EQ(back->times.prestate_elimination, 1e-9);
  EXPECT_EQ(back->times.state_elimination, 12345.678);
  EXPECT_EQ(back->problems, r.problems);
  EXPECT_EQ(back->model_states, std::optional<std::size_t>{7});
  EXPECT_EQ(back->certified, std::optional<bool>{false});
  EXPECT_EQ(back->model_seconds, 1.0 / 3.0);
  EXPECT_EQ(back->model_problem, "none\nbuilt");
  EXPECT_EQ(back->engine, embed::engine::exact);
  EXPECT_EQ(back->seconds, 2.5);
  EXPECT_EQ(back->core,
            (std::optional<std::vector<column_span>>{{{1, 8}, {16, 24}}}));
  EXPECT_EQ(back->core_seconds, 0.125);
  ASSERT_TRUE(back->eliminated);
  ASSERT_EQ(back->eliminated->size(), 2u);
  EXPECT_EQ((*back->eliminated)[0].reason, "P0 is\nbypassed.");
  const embed::eliminated_vertex& last = (*back->eliminated)[1];
  EXPECT_EQ(last.vertex + "|" + last.phase + "|" + std::to_string(last.round) +
                "|" + last.rule + "|" + last.reason,
            "S12|state elimination|3|E3|S12  cannot realise it.");

  // Each engine's figures: the fast one has no tableau counts or phases.
  r.engine = embed::engine::fast;
  back = record_from_json(record_json(r));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->engine, embed::engine::fast);
  EXPECT_EQ(back->seconds, 2.5);
  EXPECT_EQ(back->figures.prestates, 1u);
  EXPECT_EQ(back->figures.cache_hits, 4u);
  EXPECT_EQ(back->figures.rounds, 7u);
  EXPECT_EQ(back->counts.tableau_states, 0u);
  EXPECT_EQ(back->times.construction, 0.0);

  // Empty optionals come back empty; bytes that are not UTF-8 become U+FFFD.
  decision_record plain;
  plain.verdict = embed::verdict::satisfiable;
  // The byte ff cannot stand in JSON text. Replacing it changes the message slightly but keeps the
  // record, which would otherwise be lost with its verdict.
  plain.problems = {"cannot write '\xff'"};
  back = record_from_json(record_json(plain));
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->decided());
  EXPECT_FALSE(back->failure || back->model_states || back->certified ||
               back->core || back->eliminated);
  EXPECT_EQ(back->error_message, "");
  EXPECT_EQ(back->model_problem, "");
  EXPECT_EQ(back->problems,
            std::vector<std::string>{"cannot write '\xef\xbf\xbd'"});

  // A record cut short, a field missing or of another kind, an unknown
  // name, or anything else, is no record.
  r.engine = embed::engine::exact;
  const std::string whole = record_json(r);
  // Without its closing brace, as when a child dies in the middle of writing.
  EXPECT_FALSE(record_from_json(whole.substr(0, whole.size() - 1)));
  EXPECT_FALSE(record_from_json(""));
  EXPECT_FALSE(record_from_json("[]"));
  // Each call changes a fresh copy of the whole record, so every refusal has a single cause. The
  // check that the old text occurs guards against a test that passes for nothing after a key is
  // renamed.
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string text = whole;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
  };
  EXPECT_FALSE(record_from_json(changed("\"verdict\":\"error\"",
                                        "\"verdict\":\"maybe\"")));
  EXPECT_FALSE(record_from_json(changed("\"engine\":\"exact\"",
                                        "\"engine\":\"slow\"")));
  EXPECT_FALSE(record_from_json(changed("\"kind\":\"too deep\"",
                                        "\"kind\":\"deep\"")));
  EXPECT_FALSE(record_from_json(changed("\"line\":12,", "")));
  EXPECT_FALSE(record_from_json(changed("\"line\":12", "\"line\":\"12\"")));
  EXPECT_FALSE(record_from_json(changed("{\"first\":1,", "{")));
}

TEST(Decision_pool, DescribesHowAChildDied) {
  // The argument is a wait status as waitpid gives it. The low bits hold the signal, so 9 means
  // killed by SIGKILL, and the exit status sits one byte higher, so 3 << 8 means exit status 3.
  // Only signal 9 gets the remark about memory, since that is how Linux ends a process when memory
  // runs out.
  EXPECT_EQ(vorn::batch::describe_death(9), "the decision was killed (signal 9, Killed), "
                               "most likely for lack of memory");
  EXPECT_EQ(vorn::batch::describe_death(6),
            "the decision crashed (signal 6, Aborted)");
  EXPECT_EQ(vorn::batch::describe_death(3 << 8),
            "the decision ended with exit status 3 and no result");
}

// Counts the entries of /proc/self/fd, so it works on Linux only. Reading the folder opens a
// descriptor that is counted too; this happens in each call alike, so two results can be compared
// although each is one too high.
std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd"))
    ++n;
  return n;
}

// Jobs that report, crash, exit, hang past their deadline and finish out of
// order: every outcome arrives, in input order, and nothing is left behind
// (no child to reap, no descriptor open).
TEST(Decision_pool, EveryKindOfEndingInInputOrder) {
  const fs::path marker = fs::temp_directory_path() /
                          ("vorn_pool_" + std::to_string(::getpid()));
  // A marker left over from an earlier process with the same number would let job 0 finish at
  // once, and the order of endings would no longer be tested.
  fs::remove(marker);
  const std::size_t before = open_descriptors();
  // A deadline of two seconds and three children at a time. Job 2 has to start while job 0 is
  // still waiting for it, so with fewer than three at once job 0 would depend on job 1 ending
  // first.
  vorn::batch::pool_limits limits{2.0, 3, 0};
  vorn::batch::pool_callbacks callbacks;
  // This function runs in the child. Changes to captured variables stay in the child's copy of
  // memory, so a job can reach the parent only through its record, and another job only through
  // something outside, here the marker file.
  callbacks.work = [&](std::size_t i, const vorn::batch::interim_sender&) -> decision_record {
    decision_record r;
    r.verdict = embed::verdict::satisfiable;
    // The job number travels inside the report, so the checks below can tell that an outcome
    // carries the report of its own job.
    r.counts.tableau_states = i;
    switch (i) {
    case 0:
      // Ends only after job 2 has: reports must still come in order.
      for (int k = 0; k < 3000 && !fs::exists(marker); ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      break;
    case 1:
      std::raise(SIGABRT);
      break;
    case 2:
      std::ofstream(marker.string()) << "done";
      break;
    case 3:
      // Ends the child at once, without destructors or exit handlers, so no record is sent and the
      // parent has only the exit status to go by.
      std::_Exit(4);
    case 4:
      ::pause(); // until killed at the deadline
      break;
    default:
      break;
    }
    return r;
  };
  std::vector<std::size_t> order;
  std::vector<vorn::batch::job_outcome> outcomes;
  // Runs in the parent, so here captured variables do keep what is written to them.
  callbacks.done = [&](std::size_t i, const vorn::batch::job_outcome& o) {
    order.push_back(i);
    outcomes.push_back(o);
  };
  std::vector<std::size_t> finished_counts;
  // Called as jobs end, not in input order: the number grows by one with each ending, however it
  // ended, while done has to hold back the results of jobs 1 and 2 until job 0 has reported.
  callbacks.progress = [&](std::size_t finished, std::size_t) {
    finished_counts.push_back(finished);
  };
  vorn::batch::run_in_children(6, limits, callbacks);

  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  ASSERT_EQ(outcomes.size(), 6u);
  EXPECT_EQ(outcomes[0].how, vorn::batch::ending::reported);
  EXPECT_TRUE(fs::exists(marker)); // job 0 waited for job 2
  EXPECT_EQ(outcomes[1].how, vorn::batch::ending::failed);
  EXPECT_NE(outcomes[1].failure.find("signal 6"), std::string::npos)
      << outcomes[1].failure;
  EXPECT_EQ(outcomes[2].how, vorn::batch::ending::reported);
  EXPECT_EQ(outcomes[2].report.counts.tableau_states, 2u);
  EXPECT_EQ(outcomes[3].how, vorn::batch::ending::failed);
  EXPECT_NE(outcomes[3].failure.find("exit status 4"), std::string::npos);
  EXPECT_EQ(outcomes[4].how, vorn::batch::ending::timed_out);
  EXPECT_EQ(outcomes[5].how, vorn::batch::ending::reported);
  EXPECT_EQ(outcomes[5].report.counts.tableau_states, 5u);
  EXPECT_EQ(finished_counts, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6}));

  int status = 0;
  // With WNOHANG a child still running would give 0 and an unreaped one its number; -1 with ECHILD
  // means that there is no child at all. errno must be read before another call can change it.
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1); // no child left
  EXPECT_EQ(errno, ECHILD);
  // A pipe end left open for each job would make this number grow, and a long batch would run out
  // of descriptors.
  EXPECT_EQ(open_descriptors(), before);
  fs::remove(marker);
}

// A job may send interim reports before its final one: the parent keeps the
// last of them when the job then runs out of time or dies, and drops them
// when the final report comes.
TEST(Decision_pool, InterimReportsOutliveATimeoutOrACrash) {
  // All five jobs run at once, so the three that hang share a single second of waiting.
  vorn::batch::pool_limits limits{1.0, 5, 0};
  vorn::batch::pool_callbacks callbacks;
  callbacks.work = [](std::size_t i,
                      const vorn::batch::interim_sender& send) -> decision_record {
    decision_record r;
    r.verdict = embed::verdict::unsatisfiable;
    // The tens digit names the stage and the units digit the job: 10 + i is the first interim
    // report, 30 + i the second one of job 3, and 20 + i the final one. Each number below thus
    // tells which report the parent kept.
    r.counts.tableau_states = 10 + i;
    if (i != 4)
      send(r);
    if (i == 3) {
      r.counts.tableau_states = 30 + i;
      send(r);
    }
    // Changes the child's copy after sending. Jobs 0, 1 and 3 never return it, so a 20, 21 or 23
    // in their outcome would be wrong: the parent must hold what was sent.
    r.counts.tableau_states = 20 + i;
    if (i == 1)
      std::raise(SIGABRT);
    if (i == 0 || i == 3 || i == 4)
      ::pause(); // until killed at the deadline
    return r;
  };
  std::vector<vorn::batch::job_outcome> outcomes;
  callbacks.done = [&](std::size_t, const vorn::batch::job_outcome& o) {
    outcomes.push_back(o);
  };
  vorn::batch::run_in_children(5, limits, callbacks);
  ASSERT_EQ(outcomes.size(), 5u);
  // An absent interim report becomes an empty optional, which compares unequal to every number and
  // so fails the check without reading a report that is not there.
  auto interim_states = [](const vorn::batch::job_outcome& o) -> std::optional<std::size_t> {
    if (!o.interim)
      return std::nullopt;
    return o.interim->counts.tableau_states;
  };
  EXPECT_EQ(outcomes[0].how, vorn::batch::ending::timed_out);
  EXPECT_EQ(interim_states(outcomes[0]), std::optional<std::size_t>{10});
  EXPECT_EQ(outcomes[1].how, vorn::batch::ending::failed);
  EXPECT_NE(outcomes[1].failure.find("signal 6"), std::string::npos);
  EXPECT_EQ(interim_states(outcomes[1]), std::optional<std::size_t>{11});
  EXPECT_EQ(outcomes[2].how, vorn::batch::ending::reported);
  EXPECT_EQ(outcomes[2].report.counts.tableau_states, 22u);
  // Job 2 sent 12 before it finished with 22; the final report replaces the interim one instead of
  // standing beside it.
  EXPECT_FALSE(outcomes[2].interim);
  EXPECT_EQ(outcomes[3].how, vorn::batch::ending::timed_out);
  // Job 3 sent 13 and then 33: the later report replaces the earlier one.
  EXPECT_EQ(interim_states(outcomes[3]), std::optional<std::size_t>{33});
  EXPECT_EQ(outcomes[4].how, vorn::batch::ending::timed_out);
  // Job 4 ran out of time without sending anything, so there is nothing to fall back on and the
  // outcome must not carry a default record instead.
  EXPECT_FALSE(outcomes[4].interim);
}

} // namespace

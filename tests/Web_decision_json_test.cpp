// What the page reads of a decision: the JSON of a verdict with its counts,
// times and both graphs (the very DOT of vorn-check --dot), of a reading error
// with its place, the game model of a satisfiable formula (the very DOT and
// JSON of vorn-check --model), the fast engine's figures in place of the
// exact engine's, and the list of example formulas.

#include "Test_support.hpp"
#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "formats/Text_escape.hpp"
#include "web/Decision_json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace {

using vorn::embed::decide;
using vorn::embed::decision;
using vorn::formats::dot_of_graph;
using vorn::web::decision_json;

class Web_decision_json_test : public vorn::test_support::Store_test {};

// The value of "name" in a flat part of the JSON: the text between the name
// and the next comma or brace.
std::string value_of(const std::string& json, const std::string& name) {
  // The quotes and the colon are part of the searched key, so that "tableau" is not found inside
  // "pretableau". The first match counts, so a name that occurs in several objects gives the value
  // of the earliest one.
  const std::string key = "\"" + name + "\":";
  std::size_t at = json.find(key);
  if (at == std::string::npos)
    return "<missing>";
  at += key.size();
  // The cut knows nothing of nesting or strings: a text with a comma ends early, and an object
  // gives only its beginning, so the callers compare with numbers, null and texts without commas.
  // Where no comma or brace follows, substr stops at the end of the JSON.
  return json.substr(at, json.find_first_of(",}", at) - at);
}

TEST_F(Web_decision_json_test, AVerdictCarriesCountsTimesAndBothGraphs) {
  const decision d = decide("<<1>>Xp /\\ ~<<1>>Xq", {.with_graphs = true});
  const std::string json = decision_json(d);
  EXPECT_EQ(value_of(json, "engine"), "\"exact\"");
  EXPECT_EQ(value_of(json, "verdict"), "\"satisfiable\"");
  EXPECT_EQ(value_of(json, "message"), "\"The formula is satisfiable.\"");
  EXPECT_EQ(value_of(json, "error_position"), "null");
  EXPECT_EQ(value_of(json, "fast"), "null");
  EXPECT_NE(json.find("\"counts\":{\"pretableau_prestates\":4,"
                      "\"pretableau_states\":4,\"tableau_prestates\":0,"
                      "\"tableau_states\":4}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"seconds\":{\"construction\":"), std::string::npos);
  // The DOT is that of vorn-check --dot, and the i-th vertex is node v<i>.
  const auto parsed = nlohmann::json::parse(json);
  const auto& pretableau = parsed.at("pretableau");
  EXPECT_EQ(pretableau.at("dot"), dot_of_graph(d.pretableau, "pretableau"));
  EXPECT_EQ(pretableau.at("edges"), 9);
  EXPECT_EQ(pretableau.at("vertices").at(0),
            nlohmann::json({{"name", "P0"},
                            {"kind", "prestate"},
                            {"inconsistent", false},
                            {"formulae", "<<1>>Xp/\\~<<1>>Xq"}}));
  EXPECT_EQ(parsed.at("tableau").at("dot"), dot_of_graph(d.tableau, "tableau"));
  EXPECT_NE(json.find("{\"name\":\"S1\",\"kind\":\"state\","
                      "\"inconsistent\":false,\"formulae\":"
                      "\"~<<1>>Xq ; <<1>>Xp/\\\\~<<1>>Xq ; <<>>X~q ; "
                      "<<1>>Xp\"}"),
            std::string::npos);
  EXPECT_EQ(json.back(), '}');
}

TEST_F(Web_decision_json_test, UnsatisfiableWithAnInconsistentState) {
  const std::string json =
      decision_json(decide("p /\\ ~p", {.with_graphs = true}));
  EXPECT_EQ(value_of(json, "message"), "\"The formula is unsatisfiable.\"");
  EXPECT_NE(json.find("\"kind\":\"state\",\"inconsistent\":true"),
            std::string::npos);
  // The tableau is empty, and still a graph to draw.
  EXPECT_EQ(nlohmann::json::parse(json).at("tableau"),
            nlohmann::json({{"dot", "digraph \"tableau\" {\n"
                                    "  node [fontname=\"Helvetica\"];\n"
                                    "  edge [fontname=\"Helvetica\", "
                                    "fontsize=10];\n}\n"},
                            {"edges", 0},
                            {"vertices", nlohmann::json::array()}}));
}

TEST_F(Web_decision_json_test, FailuresGiveTheConsoleMessageAndThePlace) {
  struct Case {
    std::string text;
    std::string message;
    std::string position;
  };
  // Positions count from 0. In the first text the first conjunction sign takes 8 and 9 and a blank
  // 10, so the second sign, which the parser cannot accept, is at 11; in the second text the Q is
  // at 5. The agent number of the last text gives the general message and no place.
  const Case cases[] = {
      {"<<1>>Xp /\\ /\\ q",
       "Error : a problem has occurred during parsing. Please check your "
       "formula.",
       "11"},
      {"p /\\ Q",
       "Error : a problem has occurred during lexing. Please check your "
       "formula.",
       "5"},
      {"<<4611686018427387904>>Xp", "Error : an unexpected error has occurred.",
       "null"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The graphs are asked for, so the nulls below come from the failure and not from the options.
    const std::string json = decision_json(decide(c.text, {.with_graphs = true}));
    EXPECT_EQ(value_of(json, "verdict"), "\"error\"");
    EXPECT_EQ(value_of(json, "message"), "\"" + c.message + "\"");
    EXPECT_EQ(value_of(json, "error_position"), c.position);
    EXPECT_EQ(value_of(json, "pretableau"), "null");
    EXPECT_EQ(value_of(json, "tableau"), "null");
  }
}

// The page reads the typed failure of a text that cannot be read, and null
// for a text that reads.
TEST_F(Web_decision_json_test, AnUnreadableTextCarriesItsFailure) {
  struct Case {
    std::string text;
    const char* kind;
    int column;
    const char* found;
    const char* expected;
  };
  const Case cases[] = {
      {"p /\\ Q", "lexing", 6, "Q", "a token"},
      {"p q", "parsing", 3, "q",
       "\"/\\\", \"\\/\", \"->\", \";\" or the end of the text"},
      {"<<1>>X", "parsing", 7, "", "a proposition, \"~\", \"(\" or \"<<\""},
      {"<<4611686018427387904>>Xp", "agent number too large", 3,
       "4611686018427387904", "an agent number up to 4611686018427387903"},
      {std::string(10241, '~') + "p", "too deep", 10241, "~",
       "at most 10240 nested operators"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 30));
    const auto json = nlohmann::json::parse(decision_json(decide(c.text)));
    const auto& failure = json.at("failure");
    EXPECT_EQ(failure.at("kind"), c.kind);
    EXPECT_EQ(failure.at("column"), c.column);
    EXPECT_EQ(failure.at("found"), c.found);
    EXPECT_EQ(failure.at("expected"), c.expected);
  }
  EXPECT_TRUE(nlohmann::json::parse(decision_json(decide("p")))
                  .at("failure")
                  .is_null());
}

TEST_F(Web_decision_json_test, WithoutGraphsTheGraphsAreNull) {
  const std::string json = decision_json(decide("<<1>>Gp"));
  EXPECT_EQ(value_of(json, "verdict"), "\"satisfiable\"");
  EXPECT_EQ(value_of(json, "pretableau"), "null");
  EXPECT_EQ(value_of(json, "tableau"), "null");
}

TEST_F(Web_decision_json_test, ASatisfiableFormulaCarriesItsCheckedModel) {
  const decision d = decide("<<1>>Xp /\\ ~<<1>>Xq",
                            {.with_graphs = true, .with_model = true});
  ASSERT_TRUE(d.model);
  const std::string json = decision_json(d);
  const auto model = nlohmann::json::parse(json).at("model");
  EXPECT_EQ(model.at("dot"), vorn::formats::dot_of_model(d.model->model, "model"));
  EXPECT_EQ(model.at("json"), vorn::model::write_model_json(d.model->model));
  EXPECT_EQ(model.at("states"), 3);
  EXPECT_EQ(model.at("states_before_shrinking"),
            d.model->states_before_shrinking);
  EXPECT_EQ(model.at("certified"), true);
  EXPECT_EQ(model.at("seconds"), d.model->seconds);
  EXPECT_EQ(value_of(json, "model_problem"), "null");
}

TEST_F(Web_decision_json_test, NoModelWithoutASatisfiableVerdictOrTheAsking) {
  struct Case {
    const char* text;
    bool with_model;
  };
  // An unsatisfiable formula, a text that does not parse, and a satisfiable one without the
  // asking. In each case the missing model is no problem to report, so model_problem is null as
  // well.
  const Case cases[] = {
      {"p /\\ ~p", true}, {"p /\\", true}, {"<<1>>Gp", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string json =
        decision_json(decide(c.text, {.with_model = c.with_model}));
    EXPECT_EQ(value_of(json, "model"), "null");
    EXPECT_EQ(value_of(json, "model_problem"), "null");
  }
}

TEST_F(Web_decision_json_test, TheFastEngineGivesItsFiguresAndAModelButNoGraphs) {
  if (!vorn::embed::fast_engine_available())
    GTEST_SKIP() << "a build without the fast engine";
  // The disjunction leaves a choice, which takes a SAT search.
  const decision d =
      decide("<<1>>Xp /\\ ~<<1>>Xq /\\ (r \\/ s)", {.with_graphs = true,
                                      .with_model = true,
                                      .which = vorn::embed::engine::fast});
  const std::string json = decision_json(d);
  EXPECT_EQ(value_of(json, "engine"), "\"fast\"");
  EXPECT_EQ(value_of(json, "message"), "\"The formula is satisfiable.\"");
  EXPECT_EQ(value_of(json, "counts"), "null");
  EXPECT_EQ(value_of(json, "seconds"), "null");
  const vorn::embed::fast_figures& f = d.figures;
  EXPECT_GT(f.sat_calls, 0u);
  EXPECT_NE(json.find(",\"prestates\":" + std::to_string(f.prestates) +
                      ",\"states\":" + std::to_string(f.states) +
                      ",\"sat_calls\":" + std::to_string(f.sat_calls) +
                      ",\"cache_hits\":" + std::to_string(f.cache_hits) +
                      ",\"eliminated\":" + std::to_string(f.eliminated) +
                      ",\"learnt\":" + std::to_string(f.learnt) +
                      ",\"rounds\":" + std::to_string(f.rounds) + "}"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"fast\":{\"seconds\":"), std::string::npos);
  for (const char* absent : {"pretableau", "tableau"})
    EXPECT_EQ(value_of(json, absent), "null") << absent;
  // The model comes from the fast engine's explored graph.
  ASSERT_TRUE(d.model.has_value()) << d.model_problem;
  EXPECT_TRUE(d.model->certified);
  EXPECT_NE(json.find(",\"certified\":true,"), std::string::npos) << json;

  // A reading error keeps its place with the fast engine too.
  const std::string error = decision_json(
      decide("p /\\ Q", {.which = vorn::embed::engine::fast}));
  EXPECT_EQ(value_of(error, "verdict"), "\"error\"");
  EXPECT_EQ(value_of(error, "error_position"), "5");
}

// The page's explanations: the elimination trace with the graphs, the core
// of an unsatisfiable text of several conjuncts by byte columns, and what
// holds at each state of a model.
TEST_F(Web_decision_json_test, ExplanationsOfTheTraceTheCoreAndTheModel) {
  const vorn::embed::decide_options traced{.with_graphs = true,
                                           .with_explanation = true};
  const std::string text = "<<1>>G p ; q ; <<2>>X ~p";
  const decision refuted = decide(text, traced);
  const std::string json =
      decision_json(refuted, vorn::web::explain(text, refuted, traced));
  EXPECT_NE(json.find("\"eliminated\":[{\"vertex\":\"P0\",\"phase\":"
                      "\"prestate elimination\",\"round\":1,\"rule\":"
                      "\"prestate\",\"reason\":\"P0, the initial prestate, "),
            std::string::npos)
      << json;
  EXPECT_NE(json.find("\"rule\":\"E2\""), std::string::npos) << json;
  const auto parsed = nlohmann::json::parse(json);
  EXPECT_EQ(parsed.at("core"),
            nlohmann::json::parse("[{\"first\":1,\"last\":8,\"text\":"
                                  "\"<<1>>G p\"},{\"first\":16,\"last\":24,"
                                  "\"text\":\"<<2>>X ~p\"}]"));
  EXPECT_TRUE(parsed.at("core_problem").is_null());
  // Without the trace asked for, or with one conjunct: nothing.
  EXPECT_NE(decision_json(decide(text)).find("\"eliminated\":null"),
            std::string::npos);
  const decision single = decide("~(p \\/ ~p)", traced);
  EXPECT_NE(
      decision_json(single, vorn::web::explain("~(p \\/ ~p)", single, traced))
          .find("\"core\":null"),
      std::string::npos);

  const vorn::embed::decide_options modelled{.with_model = true};
  const std::string satisfiable = "<<1>>X p /\\ q";
  const decision m = decide(satisfiable, modelled);
  ASSERT_TRUE(m.model);
  const vorn::web::explanation e = vorn::web::explain(satisfiable, m, modelled);
  ASSERT_EQ(e.holds.size(), m.model->model.states.size());
  const auto& initial = e.holds[m.model->model.initial];
  // p holds at a successor, not at the initial state.
  EXPECT_EQ(initial, (std::vector<std::string>{"<<1>>Xp", "q", "<<1>>Xp/\\q"}));
  EXPECT_TRUE(std::any_of(e.holds.begin(), e.holds.end(), [](const auto& h) {
    return h == std::vector<std::string>{"p"};
  }));
  EXPECT_NE(decision_json(m, e).find("\"holds\":[["), std::string::npos);
}

TEST_F(Web_decision_json_test, ExamplesAreTheMenusFormulasInOrder) {
  const std::string json = vorn::web::examples_json();
  EXPECT_EQ(json.rfind("[\"p\",\"p /\\\\ q\",\"p \\\\/ q\",\"p -> q\",", 0), 0u)
      << json;
  const std::string last = ",\"<<1>>pUq /\\\\ <<2>>q U r /\\\\ <<1>>G~r\"]";
  EXPECT_EQ(json.substr(json.size() - last.size()), last);
  std::size_t strings = 0;
  // Counts the quote-comma pairs between strings: ["p","q"] has 1 for 2 strings, hence the + 1 and
  // 41 pairs for 42 formulas. A comma inside a formula is not counted, as no quote stands before
  // it.
  for (std::size_t at = json.find("\","); at != std::string::npos;
       at = json.find("\",", at + 1))
    ++strings;
  EXPECT_EQ(strings + 1, 42u);
}

} // namespace

namespace {

// The page reads the extended language: the core of a text of named agents
// is found with every agent kept in each trial, and what holds at a model's
// states is told with the names.
TEST(Web_explanation, TheExtendedLanguageInTheCoreAndTheModel) {
  const vorn::embed::decide_options page{
      .with_model = true, .syntax = vorn::embed::language::extended};
  const std::string text = "<<robot>>G p & q & <<env>>F !p";
  const decision refuted = decide(text, page);
  ASSERT_EQ(refuted.outcome, vorn::embed::verdict::unsatisfiable);
  const vorn::web::explanation e = vorn::web::explain(text, refuted, page);
  ASSERT_TRUE(e.core) << e.core_problem;
  EXPECT_EQ(*e.core,
            (std::vector<vorn::questions::column_span>{{1, 12}, {20, 30}}));

  const std::string named = "<<robot>>X p && q";
  const decision m = decide(named, page);
  ASSERT_TRUE(m.model);
  const vorn::web::explanation holds = vorn::web::explain(named, m, page);
  const auto& initial = holds.holds.at(m.model->model.initial);
  EXPECT_NE(std::find(initial.begin(), initial.end(), "<<robot>>Xp"),
            initial.end());
}

} // namespace

namespace {

// Leaving out the only conjunct that names agent 2 must not make agent 1
// decide alone: over agents 1 and 2, ~<<1>>X p and ~<<1>>X ~p can hold
// together, so the core is the other two conjuncts.
TEST(Web_explanation, TheCoreKeepsEveryAgentOfTheText) {
  const vorn::embed::decide_options page{
      .syntax = vorn::embed::language::extended};
  const std::string text = "<<2>>X q & <<>>X ~q & ~<<1>>X p & ~<<1>>X ~p";
  const decision refuted = decide(text, page);
  ASSERT_EQ(refuted.outcome, vorn::embed::verdict::unsatisfiable);
  const vorn::web::explanation e = vorn::web::explain(text, refuted, page);
  ASSERT_TRUE(e.core) << e.core_problem;
  EXPECT_EQ(*e.core, (std::vector<vorn::questions::column_span>{{1, 8}, {12, 19}}));
}

} // namespace

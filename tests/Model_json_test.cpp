// The JSON model format: round trips, and the reader's errors, each naming
// the place of the fault.

#include "model/Model_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace vorn::model;

// Texts in the writer's own layout: reading and writing gives them back.
const std::vector<std::string> canonical_texts{
    "{\"agents\": [1, 2],\n"
    " \"propositions\": [\"p\", \"q\"],\n"
    " \"initial\": 1,\n"
    " \"states\": [\n"
    "  {\"name\": \"S1.0\", \"true\": [\"p\"], \"moves\": [2, 1], "
    "\"next\": [1, 0]},\n"
    "  {\"name\": \"S2 \\\"quoted\\\" \\u00e9\", \"true\": [\"p\", \"q\"], "
    "\"moves\": [1, 3], \"next\": [0, 1, 1]}]}\n",
    "{\"agents\": [],\n"
    " \"propositions\": [],\n"
    " \"initial\": 0,\n"
    " \"states\": [\n"
    "  {\"name\": \"\", \"true\": [], \"moves\": [], \"next\": [0]}]}\n",
    "{\"agents\": [0, 4611686018427387903],\n"
    " \"propositions\": [\"a1\"],\n"
    " \"initial\": 0,\n"
    " \"states\": [\n"
    "  {\"name\": \"only\", \"true\": [], \"moves\": [1, 1], "
    "\"next\": [0]}]}\n",
};

// Each text is read, written and read again, and both models must agree field by field. Successor
// counts follow from the moves: in the first text S1.0 has [2, 1], so 2 * 1 = 2 successors, and S2
// has [1, 3], so 3.
TEST(Model_json, RoundTripOfTheWritersLayout) {
  for (const std::string& text : canonical_texts) {
    SCOPED_TRACE(text);
    game_model m = read_model_json(text);
    std::string written = write_model_json(m);
    // The writer escapes only what JSON needs; é comes back as itself.
    game_model again = read_model_json(written);
    // The two outputs are compared with each other, not with text, which may hold an escape that
    // the writer replaces. From the first output on, another pass must change nothing.
    EXPECT_EQ(write_model_json(again), written);
    EXPECT_EQ(again.agents, m.agents);
    EXPECT_EQ(again.propositions, m.propositions);
    EXPECT_EQ(again.initial, m.initial);
    // This check must be fatal: the loop takes its bound from m and would run past the end of a
    // shorter again.states.
    ASSERT_EQ(again.states.size(), m.states.size());
    for (std::size_t s = 0; s < m.states.size(); ++s) {
      EXPECT_EQ(again.states[s].name, m.states[s].name);
      EXPECT_EQ(again.states[s].true_propositions,
                m.states[s].true_propositions);
      EXPECT_EQ(again.states[s].moves, m.states[s].moves);
      EXPECT_EQ(again.states[s].next, m.states[s].next);
    }
  }
  // The second text holds no escape, so it must come back byte for byte. With no agents the
  // product of the move counts is the empty product 1, hence its single successor.
  EXPECT_EQ(write_model_json(read_model_json(canonical_texts[1])),
            canonical_texts[1]);
}

// All keys stand in the reverse of the writer's order. As states precedes propositions here, the
// names in true can be turned into indices only after the later key is known.
TEST(Model_json, ReadsAnyLayoutAndKeyOrder) {
  game_model m = read_model_json(R"(
    { "states" : [ { "next":[0,0], "moves":[2], "true":["q","p"], "name":"x" } ],
      "initial":0, "propositions":["p","q"], "agents":[7] })");
  EXPECT_EQ(m.agents, std::vector<vorn::agent>{7});
  // True propositions are indices into propositions, in ascending order: "q", "p" in the text is
  // 1, 0 by position and comes out as 0, 1.
  EXPECT_EQ(m.states[0].true_propositions, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(m.states[0].name, "x");
}

TEST(Model_json, InvalidNameBytesAreWrittenAsReplacementCharacters) {
  game_model m = read_model_json(canonical_texts[1]);
  // The byte FF occurs nowhere in valid UTF-8. The hex escape ends at z because z is no hex digit;
  // a letter from a to f there would be taken into the escape.
  m.states[0].name = "a\xFFz";
  // EF BF BD is U+FFFD in UTF-8. The quotes are part of the searched text, so nothing else may
  // stand in the name.
  EXPECT_NE(write_model_json(m).find("\"a\xEF\xBF\xBDz\""), std::string::npos);
}

struct error_case {
  const char* what;
  std::string text;
  // The exact text of the error; empty when the model is valid and must be read without one.
  std::string message;
};

// A one-state, one-agent model with the parts given.
std::string model_with(const std::string& agents, const std::string& props,
                       const std::string& initial, const std::string& state) {
  // The parts are pasted in unchecked, so a case can pass a wrong type or nothing: agents "1"
  // gives a number in place of the array, and an empty state gives "states": [].
  return "{\"agents\": " + agents + ", \"propositions\": " + props +
         ", \"initial\": " + initial + ", \"states\": [" + state + "]}";
}

// One agent with two moves needs two successors, both state 0 itself. This must stay defined above
// error_cases, which uses it while being initialised: such objects in one file are initialised in
// the order of their definitions.
const std::string good_state =
    R"({"name": "s", "true": ["p"], "moves": [2], "next": [0, 0]})";

// Some cases fix which check comes first: with propositions ["P"] the state's unknown "p" is
// reported, not the bad name. Agents meet two limits: -1 fails the whole-number range, while
// 4611686018427387904, or 2^62, passes it and fails the agent range. Moves [0] and an empty next
// agree in length, so the zero must be refused by itself. Three counts of 2^32 - 1 multiply to
// nearly 2^96, beyond 64 bits, so that message gives a bound, not the product.
const std::vector<error_case> error_cases{
    {"cut text", "{\"agents\": [1],\n \"propositions\": [",
     "the JSON does not parse at line 2, column 19: syntax error while "
     "parsing value - unexpected end of input; expected '[', '{', or a "
     "literal"},
    {"stray comma", "{\"agents\": [1,],\n}",
     "the JSON does not parse at line 1, column 15: syntax error while "
     "parsing value - unexpected ']'; expected '[', '{', or a literal"},
    {"not an object", "[1, 2]", "the model: an object is expected"},
    {"missing key", "{\"agents\": [], \"propositions\": [], \"states\": []}",
     "the model: the key \"initial\" is missing"},
    {"valid model (the control case)",
     model_with("[1]", "[\"p\"]", "0", good_state), ""},
    {"misspelt key",
     "{\"agents\": [1], \"propositions\": [], \"initial\": 0, \"states\": "
     "[], \"stats\": []}",
     "the model: unknown key \"stats\""},
    {"agents not an array", model_with("1", "[\"p\"]", "0", good_state),
     "agents: an array is expected"},
    {"negative agent", model_with("[-1]", "[\"p\"]", "0", good_state),
     "agents[0]: a whole number from 0 to 9223372036854775807 is expected"},
    {"agent too large",
     model_with("[4611686018427387904]", "[\"p\"]", "0", good_state),
     "agents[0]: agent 4611686018427387904 is not a number from 0 to "
     "4611686018427387903"},
    {"agents descending",
     model_with("[2, 1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [1, 1], "next": [0]})"),
     "agents[1]: agents must be ascending and distinct, but 1 follows 2"},
    {"proposition not a name", model_with("[1]", "[\"P\"]", "0", good_state),
     "states[0].true[0]: \"p\" is not in propositions"},
    {"proposition not a name, unused",
     model_with("[1]", "[\"p\", \"2x\"]", "0", good_state),
     "propositions[1]: \"2x\" is not a proposition name (a lowercase letter, "
     "then lowercase letters, digits and '_')"},
    {"proposition twice", model_with("[1]", "[\"p\", \"p\"]", "0", good_state),
     "propositions[1]: \"p\" is listed twice"},
    {"true twice",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": ["p", "p"], "moves": [2], "next": [0, 0]})"),
     "states[0].true[1]: \"p\" is listed twice"},
    {"name missing",
     model_with("[1]", "[\"p\"]", "0",
                R"({"true": ["p"], "moves": [2], "next": [0, 0]})"),
     "states[0]: the key \"name\" is missing"},
    {"name not a string",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": 3, "true": ["p"], "moves": [2], "next": [0, 0]})"),
     "states[0].name: a string is expected"},
    {"state not an object", model_with("[1]", "[\"p\"]", "0", "[]"),
     "states[0]: an object is expected"},
    {"no states", model_with("[1]", "[\"p\"]", "0", ""),
     "states: a model needs at least one state"},
    {"initial out of range", model_with("[1]", "[\"p\"]", "1", good_state),
     "initial: state 1 is out of range (states are numbered from 0 to 0)"},
    {"initial not a number", model_with("[1]", "[\"p\"]", "\"0\"", good_state),
     "initial: a whole number from 0 to 4294967295 is expected"},
    {"a move count per agent",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [2, 1], "next": [0, 0]})"),
     "states[0].moves: 2 move counts for 1 agent"},
    {"no moves",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [0], "next": []})"),
     "states[0].moves[0]: an agent needs at least one move"},
    {"fractional move count",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [1.5], "next": [0]})"),
     "states[0].moves[0]: a whole number from 0 to 4294967295 is expected"},
    {"next too short",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [2], "next": [0]})"),
     "states[0].next: 1 entry, but the moves [2] give 2 move vectors"},
    {"next too long",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [1], "next": [0, 0]})"),
     "states[0].next: 2 entries, but the moves [1] give 1 move vector"},
    {"move vectors beyond counting",
     model_with("[1, 2, 3]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [4294967295, 4294967295, 4294967295], "next": [0]})"),
     "states[0].next: 1 entry, but the moves [4294967295, 4294967295, "
     "4294967295] give more than 4611686018427387904 move vectors"},
    {"successor out of range",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [2], "next": [0, 1]})"),
     "states[0].next[1]: state 1 is out of range (states are numbered from 0 "
     "to 0)"},
    {"successor not a number",
     model_with("[1]", "[\"p\"]", "0",
                R"({"name": "s", "true": [], "moves": [2], "next": [0, null]})"),
     "states[0].next[1]: a whole number from 0 to 4294967295 is expected"},
};

TEST(Model_json, ReaderErrorsNameThePlace) {
  for (const error_case& c : error_cases) {
    SCOPED_TRACE(c.what);
    // Without this branch the control case would reach ADD_FAILURE, since reading it throws
    // nothing.
    if (c.message.empty()) {
      EXPECT_NO_THROW(read_model_json(c.text));
      continue;
    }
    try {
      read_model_json(c.text);
      // Reached only when the reader returns. The failure is recorded without ending the test, so
      // the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const model_error& e) {
      // The whole message is compared, so a change to the reader's wording has to be made in the
      // table too. An exception of another type is not caught here and ends the loop.
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

} // namespace

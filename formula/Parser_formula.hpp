#pragma once
// The grammar of formula texts. Tokens are pulled one at a time, only when the
// grammar needs the next one, so the first offending spot of a text decides
// between a lexing error, a syntax error and an out-of-range agent number.

#include "formula/Agent_names.hpp"
#include "formula/Formula_factory.hpp"
#include "formula/Extended_reading_error.hpp"

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vorn::parser_formula {

// Raised at the first token the grammar cannot take; position is the byte
// offset where that token starts (the text's size when the text ended early),
// expected what the grammar could have taken there.
struct Syntax_error : std::runtime_error {
  Syntax_error(std::size_t at, const char* could_take)
      : std::runtime_error("syntax error"), position(at),
        expected(could_take) {}
  std::size_t position;
  const char* expected;
};

// Deeper texts are refused so that no later phase can run out of stack; the
// failure is an unexpected error for the driver, not a syntax error.
inline constexpr std::uint32_t max_nesting = 10240;

// position: the byte offset just past the last token read.
struct Nesting_limit : std::length_error {
  explicit Nesting_limit(std::size_t at)
      : std::length_error("formula nested too deeply"), position(at) {}
  std::size_t position;
};

// The formula set of a text: ";"-separated formulas, duplicates merged,
// made by the given factory.
formula_set parse(std::string_view text, formula_factory& formulas);

// How a text of the extended language is read: its agents are numbered
// through names, and its E forms (EX f, E(f U g), ...) range over everyone.
// A text that cannot be read throws extended_reading_error, whose message says
// what was expected where; a too deep one throws Nesting_limit.
struct extended_reading {
  agent_names& names;
  agent_set everyone;
};

formula_set parse(std::string_view text, formula_factory& formulas,
                  const extended_reading& extended);

// A text of the extended language on its own: the declared agents (names
// or numbers, in order; when any, no other agent may occur), then those met
// are numbered in names, and the E forms range over all of them. The text
// is read twice: first to meet its agents, then with its E forms.
formula_set parse_extended(std::string_view text, formula_factory& formulas,
                           const std::vector<std::string>& declared,
                           agent_names& names);

// The coalition of the E forms of a spec whose agents are names:
// every agent declared or met, else (no agent at all) agent 1 alone, as CTL
// is ATL with one agent.
agent_set everyone_of(const agent_names& names);

// A top-level conjunct of a text and where it is written: the bytes
// [begin, end), with no blank at either end.
struct conjunct {
  std::size_t begin = 0;
  std::size_t end = 0;
  formula value;
};

// The top-level conjuncts of a text, in the order written: each of its
// ";"-separated formulas, cut at every "/\" of its top (through parentheses
// around a conjunction: "(a /\ b) /\ c" gives a, b and c). A conjunct
// written twice is listed twice. Together they hold exactly when the
// formula set of parse does. Same grammar and failures as parse.
std::vector<conjunct> parse_conjuncts(std::string_view text,
                                      formula_factory& formulas);
std::vector<conjunct> parse_conjuncts(std::string_view text,
                                      formula_factory& formulas,
                                      const extended_reading& extended);

} // namespace vorn::parser_formula

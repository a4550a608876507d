#pragma once
// The one entry that reads a formula text into formulas. A text that cannot
// be read gives a typed failure, not an exception: what went wrong, where,
// the token found there and what could have stood there. Depends on the
// formula room alone, so that the console program reads with it without
// the rest of the embedding.

#include "formula/Formula_factory.hpp"
#include "formula/Parser_formula.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::embed {

enum class reading_failure_kind {
  lexing,
  parsing,
  too_deep,
  agent_too_large,
  agent_names // the extended language: an unknown agent, names and numbers mixed
};

// "lexing", "parsing", "too deep", "agent number too large" or "agent
// names".
const char* reading_failure_name(reading_failure_kind kind);

struct reading_failure {
  reading_failure_kind kind = reading_failure_kind::parsing;
  // Where reading stopped: where the token starts that could not be read, was
  // not expected or went one level too deep (the text's size when the text
  // ended too early).
  std::size_t offset = 0;
  std::size_t column = 1; // offset + 1: the 1-based byte column
  // The token there as written: its first character when no token starts
  // there, the digits of an agent number too large, "" at the end.
  std::string found;
  std::string expected; // what could have stood there, in words
  // The extended language's own message, "expected a formula after '&' at
  // column 9"; empty for vorn's own language, whose messages are the
  // console's.
  std::string message = {};
};

// What vorn says of the failure, after "Error : ": a lexing or a parsing
// problem, or an unexpected error for the other kinds.
const char* console_message(const reading_failure& failure);

// The message a decision gives for the failure: the extended language's
// own, else the console's.
std::string message_of(const reading_failure& failure);

// One line for the tools: the kind, the column, the token found and what was
// expected, e.g. "syntax error at column 3: found \"q\", expected ...".
std::string failure_description(const reading_failure& failure);

// The offset of a lexing or parsing failure, the two that vorn reports as a
// problem of the text (and of the extended language's agent names); empty
// for any other outcome.
std::optional<std::size_t>
text_error_offset(const std::optional<reading_failure>& failure);

template <class Read> using reading = std::variant<Read, reading_failure>;

// The formula set of a text, made by the given factory. Exhausted memory is
// still thrown (std::bad_alloc).
reading<formula_set> read_formulas(std::string_view text,
                                   formula_factory& formulas);

// The formula set of a text of the extended language (see
// parser_formula::parse_extended): the declared agents first, then those met
// are numbered in names.
reading<formula_set> read_extended_formulas(
    std::string_view text, formula_factory& formulas,
    const std::vector<std::string>& declared, agent_names& names);

// The top-level conjuncts of a text of the extended language, its agents
// numbered in names as read_extended_formulas does.
reading<std::vector<parser_formula::conjunct>> read_extended_conjuncts(
    std::string_view text, formula_factory& formulas,
    const std::vector<std::string>& declared, agent_names& names);

// The top-level conjuncts of a text (parser_formula::parse_conjuncts).
reading<std::vector<parser_formula::conjunct>>
read_conjuncts(std::string_view text, formula_factory& formulas);

} // namespace vorn::embed

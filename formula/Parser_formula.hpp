#pragma once
// The grammar of formula texts. Tokens are pulled one at a time, only when the
// grammar needs the next one, so the first offending spot of a text decides
// between a lexing error, a syntax error and an out-of-range agent number.

#include "formula/Formula.hpp"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace vorn::Parser_formula {

// Raised at the first token the grammar cannot take; position is the byte
// offset where that token starts (the text's size when the text ended early).
struct Syntax_error : std::runtime_error {
  explicit Syntax_error(std::size_t at)
      : std::runtime_error("syntax error"), position(at) {}
  std::size_t position;
};

// Deeper texts are refused so that no later phase can run out of stack; the
// failure is an unexpected error for the driver, not a syntax error.
inline constexpr std::uint32_t max_nesting = 10240;

struct Nesting_limit : std::length_error {
  Nesting_limit() : std::length_error("formula nested too deeply") {}
};

// The formula set of a text: ";"-separated formulas, duplicates merged.
formula_set parse(std::string_view text);

} // namespace vorn::Parser_formula

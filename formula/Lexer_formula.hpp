#pragma once
// The tokenizer of formula texts. It reads one token per call, so a lexing
// error is only met when the parser asks for the token that holds it.

#include "formula/Formula.hpp"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace vorn::Lexer_formula {

// Raised where no token starts; position is the byte offset of that spot.
struct Error : std::runtime_error {
  explicit Error(std::size_t at)
      : std::runtime_error("lexing error"), position(at) {}
  std::size_t position;
};

// Raised for an agent number above max_agent: the bytes [start, end) hold
// its digits.
struct Agent_out_of_range : std::out_of_range {
  Agent_out_of_range(std::size_t from, std::size_t to)
      : std::out_of_range("agent number out of range"), start(from), end(to) {}
  std::size_t start;
  std::size_t end;
};

enum class token_kind {
  AGENT,
  PROP,
  NEG,
  AND,
  OR,
  IMPLIES,
  EVENTUALLY,
  ALWAYS,
  NEXT,
  UNTIL,
  COMMA,
  SEMICOLON,
  LPAR,
  RPAR,
  LANGLE,
  RANGLE,
  END_OF_TEXT
};

struct token {
  token_kind kind;
  agent number = 0;       // AGENT
  std::string_view name;  // PROP, a view into the text
  std::size_t start = 0;  // byte offset of its first character (EOF_: the
                          // text's size)
  std::size_t end = 0;    // byte offset just past its last character
};

// Largest agent number a text may hold (2^62 - 1); above it the tokenizer
// throws Agent_out_of_range.
inline constexpr agent max_agent = 4611686018427387903LL;

// Skips blanks, reads the token at pos and moves pos past it.
token token_at(std::string_view text, std::size_t& pos);

// A token source over one text.
class lexer {
public:
  explicit lexer(std::string_view text) : text_(text) {}
  token next() { return token_at(text_, pos_); }

private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

} // namespace vorn::Lexer_formula

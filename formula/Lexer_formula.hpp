#pragma once
// The tokenizer of formula texts. It reads one token per call, so a lexing
// error is only met when the parser asks for the token that holds it.

#include "formula/Formula.hpp"

#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace vorn::lexer_formula {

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
  END_OF_TEXT,
  // The extended language's own tokens.
  EQUIVALENT,  // <->, <=>
  TOP,         // true, T
  BOTTOM,      // false
  ALL_PATHS,   // A of AX, AG, AF, A(f U g)
  SOME_PATH,   // E of EX, EG, EF, E(f U g)
  AGENT_NAME   // robot, in a coalition
};

// vorn's own language, or the extended one: every text of vorn's means the
// same in it, but for true and false, which are constants there; it adds
// agents by name, "_" in propositions, the usual spellings of the
// connectives (!, &, &&, |, ||, =>, <->, <=>), T and CTL's path forms.
enum class syntax { vorn, extended };

struct token {
  token_kind kind;
  agent number = 0;       // AGENT
  std::string_view name;  // PROP and AGENT_NAME, a view into the text
  std::size_t start = 0;  // byte offset of its first character (EOF_: the
                          // text's size)
  std::size_t end = 0;    // byte offset just past its last character
};

// Largest agent number a text may hold (2^62 - 1); above it the tokenizer
// throws Agent_out_of_range.
inline constexpr agent max_agent = 4611686018427387903LL;

// Skips blanks, reads the token at pos and moves pos past it. In a
// coalition's agent list (in_coalition), the extended language reads a
// word as an agent's name.
token token_at(std::string_view text, std::size_t& pos,
               syntax language = syntax::vorn, bool in_coalition = false);

// A token source over one text.
class lexer {
public:
  explicit lexer(std::string_view text, syntax language = syntax::vorn)
      : text_(text), language_(language) {}
  token next(bool in_coalition = false) {
    return token_at(text_, pos_, language_, in_coalition);
  }

private:
  std::string_view text_;
  syntax language_;
  std::size_t pos_ = 0;
};

} // namespace vorn::lexer_formula

#pragma once
// Reading a CL problem file. Clauses are separated by ";" and the problem
// ends at "."; whatever follows is ignored, and blanks (spaces, tabs,
// carriage returns, line feeds) between the tokens are too:
//
//   (i) l1 | ... | lk                   an initial clause
//   l1 | ... | lk                       a clause of every state
//   m1 & ... & mj -> [A] l1 | ... | lk  a modal clause ([A] or <A>)
//
// A literal is a name or "~" and a name; a name is a letter, then letters,
// digits or "_"; A is a comma list of agent numbers, possibly empty. A clause
// with no literal (nothing between two separators, "(i)" alone, or "[A]" with
// nothing after it) is the empty clause, which no state satisfies.

#include "problems/Cl_problem.hpp"

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace vorn::problems {

// Where the text stops making sense, counted from 1 (the column in bytes).
struct cl_syntax_error {
  std::size_t line = 1;
  std::size_t column = 1;
  std::string message; // what was expected and what was found
};

// "line L, column C: message".
std::string describe(const cl_syntax_error& e);

std::variant<cl_problem, cl_syntax_error> read_cl_problem(std::string_view text);

} // namespace vorn::problems

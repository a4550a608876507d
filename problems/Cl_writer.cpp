/*
 * Renders a CL problem as clause-format text. clf_text takes the clauses in their stored order,
 * and clause_text turns each into its literals with the mark or condition its kind needs in front.
 */
#include "problems/Cl_writer.hpp"

namespace vorn::problems {
namespace {

std::string literals_text(const std::vector<cl_literal>& literals,
                          const char* separator) {
  std::string text;
  for (std::size_t i = 0; i < literals.size(); ++i)
    text += (i ? separator : "") + std::string(literals[i].negated ? "~" : "") +
            literals[i].name;
  return text;
}

std::string clause_text(const cl_clause& c) {
  switch (c.kind) {
  case cl_clause_kind::initial:
    return "(i)" + literals_text(c.literals, "|");
  case cl_clause_kind::global:
    return literals_text(c.literals, "|");
  case cl_clause_kind::can_force:
  case cl_clause_kind::cannot_prevent:
    break;
  }
  // The two coalition kinds differ only in the brackets: can_force gives t->[1,2]p|~q and
  // cannot_prevent gives t-><1,2>p|~q.
  const bool force = c.kind == cl_clause_kind::can_force;
  std::string text = literals_text(c.condition, "&") + "->" + (force ? "[" : "<");
  for (std::size_t i = 0; i < c.coalition.size(); ++i)
    text += (i ? "," : "") + std::to_string(c.coalition[i]);
  return text + (force ? "]" : ">") + literals_text(c.literals, "|");
}

} // namespace

std::string clf_text(const cl_problem& problem) {
  std::string text;
  // The separator goes before each clause but the first, so a problem without clauses yields just
  // the closing full stop.
  for (std::size_t i = 0; i < problem.clauses.size(); ++i)
    text += (i ? ";\n" : "") + clause_text(problem.clauses[i]);
  return text + ".\n";
}

} // namespace vorn::problems

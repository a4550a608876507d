#pragma once
// The formulas of a batch, read from the -f and -F sources in order.

#include "tools/Check_options.hpp"

#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

struct batch_item {
  std::string source;   // "-f", a file name, or "-"
  std::size_t line = 0; // in the source; for -f, the rank among the -f
  std::string formula;  // as the record shows it
  // What is decided when it is not `formula`: the ATL translation of a CL
  // problem.
  std::string translation;
  // Not empty when the item cannot be decided (a CL problem file with a
  // syntax error): the record's error message.
  std::string error;

  const std::string& decided_text() const {
    return translation.empty() ? formula : translation;
  }
};

struct batch {
  std::vector<batch_item> items;
  // Sources that could not be read, each a message naming the file.
  std::vector<std::string> problems;
};

// The formulas of one file's text: one per line, a final carriage return
// dropped (files written on Windows), blank lines and lines whose first
// non-blank character is "#" skipped.
std::vector<batch_item> formulas_of_text(const std::string& source,
                                         std::string_view text);

// Whether a file is read as one CL problem: its name ends in ".clf".
bool is_cl_problem_file(std::string_view path);

// The item of a CL problem file's text, over at least cl_agents agents: the
// record shows "CL problem: N clauses, agents {1,2}" and the translation is
// decided; a syntax error gives an item with its line and an error naming
// the line and column.
batch_item cl_problem_item(const std::string& source, std::string_view text,
                           std::size_t cl_agents);

// Reads every source; "-" reads standard_input (to its end, once).
batch read_batch(const std::vector<formula_source>& sources,
                 std::istream& standard_input, std::size_t cl_agents = 0);

} // namespace vorn::tools

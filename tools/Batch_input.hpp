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
  std::string formula;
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

// Reads every source; "-" reads standard_input (to its end, once).
batch read_batch(const std::vector<formula_source>& sources,
                 std::istream& standard_input);

} // namespace vorn::tools

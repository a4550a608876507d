#pragma once
// vorn-check as a whole: reads the batch, decides every formula in a child
// process, writes the records in input order and the pictures.

#include "embed/Vorn_embed.hpp"
#include "tools/Check_options.hpp"

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::tools {

// Runs the program on the words after its name; returns its exit status.
// `progress` receives the progress line when not null (a terminal).
// Every decision starts from `base` (a test may set its model builder);
// the command line sets the rest. "-" reads standard_input_fd when it is
// not negative (so that waiting for input holds back no record), else `in`.
// Standard output and error are checked: a failed write ends with status 1.
int run_check(const std::string& program, const std::vector<std::string>& words,
              std::istream& in, std::ostream& out, std::ostream& err,
              std::ostream* progress, const embed::decide_options& base = {},
              int standard_input_fd = -1);

// Writes text to the file at path, replacing it when the whole text is
// written (it is written to partial_path(path) first, then renamed); "" or
// a message naming the file.
std::string write_text_file(const std::string& path, const std::string& text);

// Where write_text_file writes path's text before it is whole.
std::string partial_path(const std::string& path);

} // namespace vorn::tools

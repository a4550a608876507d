#pragma once
// vorn-gen as a whole: formulas of a named family, one per line.

#include <ostream>
#include <string>
#include <vector>

namespace vorn::tools {

// Runs the program on the words after its name; returns its exit status.
int run_gen(const std::string& program, const std::vector<std::string>& words,
            std::ostream& out, std::ostream& err);

std::string gen_usage(const std::string& program);

} // namespace vorn::tools

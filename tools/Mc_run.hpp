#pragma once
// vorn-mc: checks formulas on a game model read from a JSON file.
//
//   vorn-mc MODEL.json FORMULA...
//
// For each formula it prints whether the formula holds at the initial state
// and the states where it holds. Exit status: 0 when every formula holds at
// the initial state, 1 when one does not, 2 for bad input (a model that
// does not read, a formula that does not parse or names an agent the model
// lacks, a bad command line); then nothing goes to standard output.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace vorn::tools {

int run_mc(const std::string& program, const std::vector<std::string>& words,
           std::istream& in, std::ostream& out, std::ostream& err);

std::string mc_usage(const std::string& program);

} // namespace vorn::tools

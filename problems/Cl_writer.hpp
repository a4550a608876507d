#pragma once
// Writing a CL problem in the clause format that CL provers and
// read_cl_problem read.

#include "problems/Cl_problem.hpp"

#include <string>

namespace vorn::problems {

// One clause per line, "t->[1,2]p|~q", ";" after every clause but the last
// and "." after it. A problem with at least one clause reads back the same.
std::string clf_text(const cl_problem& problem);

} // namespace vorn::problems

#pragma once
// The program: command line, one-shot and interactive modes, the console
// dialogue, and the report of each decision.

#include "decision/Decision.hpp"

#include <istream>
#include <ostream>
#include <string_view>

namespace vorn::driver {

// The result of the last decision, kept until the next decision begins:
// freeing a large store is work no answer depends on, so it is left out of
// the timed part, and skipped altogether by a program that ends first.
struct finished_decision {
  decision::result last;
};

// Runs the whole program and returns its exit status.
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out,
        std::ostream& err);
// The same, leaving the store of the last decision in kept.
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out,
        std::ostream& err, finished_decision& kept);

// Reads a reply to the preselected-formula prompt as an integer: optional
// "-", optional 0x/0o/0b, digits with "_" ignored. False when it is none.
bool parse_choice_number(std::string_view text, long long& value);

} // namespace vorn::driver

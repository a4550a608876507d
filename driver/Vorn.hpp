#pragma once
// The program: command line, one-shot and interactive modes, the console
// dialogue, and the report of each decision.

#include <istream>
#include <ostream>
#include <string>
#include <string_view>

namespace vorn::Vorn {

// What the program says when a formula cannot be decided, after "Error : ".
inline constexpr const char* lexing_failure =
    "a problem has occurred during lexing. Please check your formula.";
inline constexpr const char* parsing_failure =
    "a problem has occurred during parsing. Please check your formula.";
inline constexpr const char* unexpected_failure =
    "an unexpected error has occurred.";

// Runs the whole program and returns its exit status.
int run(int argc, const char* const* argv, std::istream& in, std::ostream& out,
        std::ostream& err);

// An elapsed time: "%.12g", with "." appended to a text of digits alone.
std::string format_time(double seconds);
// Writes text, then the processor time elapsed since the start time, as one
// flushed line.
void print_timed_line(std::ostream& out, std::string_view text);

// The report of one decision, then the reset of the store.
void print_result_line(std::ostream& out, bool verdict);

// Reads a reply to the preselected-formula prompt as an integer: optional
// "-", optional 0x/0o/0b, digits with "_" ignored. False when it is none.
bool parse_choice_number(std::string_view text, long long& value);

} // namespace vorn::Vorn

#pragma once
// What the program says when a formula cannot be decided, after "Error : ".

namespace vorn::report {

inline constexpr const char* lexing_failure =
    "a problem has occurred during lexing. Please check your formula.";
inline constexpr const char* parsing_failure =
    "a problem has occurred during parsing. Please check your formula.";
inline constexpr const char* unexpected_failure =
    "an unexpected error has occurred.";

} // namespace vorn::report

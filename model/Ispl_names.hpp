#pragma once
// The names that models take in ISPL (see Model_ispl.hpp), shared by its
// writer and its reader.

#include "formula/Formula.hpp"
#include "model/Game_model.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vorn::model::ispl {

// Words of ISPL and of the system's own names, which a proposition must not
// take.
inline constexpr std::array<std::string_view, 18> reserved_words{
    "and",    "or",     "if",    "true",    "false",    "boolean",
    "end",    "state",  "local", "idle",    "none",     "other",
    "action", "agent",  "vars",  "actions", "protocol", "evolution"};

// Written after a proposition that is a reserved word: no proposition holds
// an uppercase letter.
inline constexpr std::string_view reserved_suffix = "_P";

inline bool is_reserved(std::string_view word) {
  return std::find(reserved_words.begin(), reserved_words.end(), word) !=
         reserved_words.end();
}

inline std::string state_id(state_index s) { return "s" + std::to_string(s); }
inline std::string agent_id(agent a) { return "A" + std::to_string(a); }
inline std::string move_id(std::uint64_t x) { return "m" + std::to_string(x); }

} // namespace vorn::model::ispl

#pragma once
// A text of the extended language that cannot be read: the problem says
// what was expected, the position where; what() says both, "expected a
// formula after '&' at column 9" (columns count bytes from 1).

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vorn {

struct extended_reading_error : std::runtime_error {
  // lexing: no token starts there; parsing: the grammar cannot take the
  // token; agents: an unknown agent, names and numbers mixed, an agent
  // declared twice; agent_too_large: an agent number above the largest.
  enum class kind { lexing, parsing, agents, agent_too_large };

  extended_reading_error(kind k, std::size_t at, const std::string& what_is_wrong)
      : std::runtime_error(what_is_wrong + " at column " +
                           std::to_string(at + 1)),
        what_kind(k), position(at), problem(what_is_wrong) {}
  kind what_kind;
  std::size_t position; // byte offset in the text
  std::string problem;  // without the place
};

} // namespace vorn

#pragma once
// A text of the extended language that cannot be read: the problem says
// what was expected, the position where; what() says both, "expected a
// formula after '&' at column 9" (columns count bytes from 1).

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vorn {

struct reading_failure : std::runtime_error {
  reading_failure(std::size_t at, const std::string& what_is_wrong)
      : std::runtime_error(what_is_wrong + " at column " +
                           std::to_string(at + 1)),
        position(at), problem(what_is_wrong) {}
  std::size_t position; // byte offset in the text
  std::string problem;  // without the place
};

} // namespace vorn

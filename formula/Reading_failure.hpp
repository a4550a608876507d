#pragma once
// A text of the extended language that cannot be read: the message says
// what was expected where.

#include <cstddef>
#include <stdexcept>
#include <string>

namespace vorn {

struct reading_failure : std::runtime_error {
  reading_failure(std::size_t at, const std::string& message)
      : std::runtime_error(message), position(at) {}
  std::size_t position; // byte offset in the text
};

} // namespace vorn

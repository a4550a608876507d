#pragma once

#include <stdexcept>

namespace vorn::except {
// A case the formula model rules out; reaching it is a bug.
struct Impossible_case : std::logic_error {
  Impossible_case() : std::logic_error("impossible case") {}
};
} // namespace vorn::except

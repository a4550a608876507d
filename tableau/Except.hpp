#pragma once

#include <stdexcept>

namespace vorn::Except {
// A case the formula model rules out; reaching it is a bug.
struct Impossible_case : std::logic_error {
  Impossible_case() : std::logic_error("impossible case") {}
};
} // namespace vorn::Except

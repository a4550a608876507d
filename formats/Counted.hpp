#pragma once
// A count with its noun in the right number: "1 state", "2 states".

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::formats {

inline std::string counted(std::size_t count, std::string_view noun) {
  return std::to_string(count) + " " + std::string(noun) +
         (count == 1 ? "" : "s");
}

} // namespace vorn::formats

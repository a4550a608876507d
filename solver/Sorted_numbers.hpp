#pragma once
// Lists of node and atom numbers kept sorted without repeats, the form in
// which the solver compares, hashes and merges them.

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorn::solver {

// Sorted lists come often: the atoms are numbered in the order of their
// nodes.
inline void sort_distinct(std::vector<std::int32_t>& v) {
  if (!std::is_sorted(v.begin(), v.end()))
    std::sort(v.begin(), v.end());
  v.erase(std::unique(v.begin(), v.end()), v.end());
}

} // namespace vorn::solver

#pragma once
// splitmix64: a small pseudo-random generator whose sequence is fixed by its
// definition, unlike the distributions of the standard library, so that a
// seed gives the same formulas on every machine.

#include <cstdint>

namespace vorn::problems {

class splitmix64 {
public:
  explicit splitmix64(std::uint64_t seed) : state_(seed) {}

  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }

  // A number from 0 to n - 1 (n > 0).
  long below(long n) {
    return static_cast<long>(next() % static_cast<std::uint64_t>(n));
  }

private:
  std::uint64_t state_;
};

} // namespace vorn::problems

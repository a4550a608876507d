/*
 * Turns move vectors into integers and back by radix arithmetic. make fixes the agents and the
 * radix that the other three methods then read.
 */
#include "tableau/Moves.hpp"

#include <stdexcept>

namespace vorn {

move_vector_space move_vector_space::make(std::vector<agent> agents,
                                          move radix) {
  move_vector_space s;
  s.radix = radix;
  s.count = 1;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    // Dividing the bound keeps the test itself from overflowing: the product below never exceeds
    // 2^62. The radix must not be zero.
    if (s.count > (move_vector_code{1} << 62) / radix)
      throw std::length_error("too many move vectors");
    s.count *= radix;
  }
  s.agents = std::move(agents);
  return s;
}

move move_vector_space::move_at(move_vector_code v,
                                std::size_t agent_index) const {
  // Drops the digits of later agents. With radix 3, three agents and v = 14 (digits 1, 1, 2),
  // index 1 divides once to 4, and 4 % 3 = 1.
  for (std::size_t i = agents.size() - 1; i > agent_index; --i)
    v /= radix;
  return v % radix;
}

move_vector move_vector_space::decode(move_vector_code v) const {
  move_vector mv(agents.size());
  for (std::size_t i = agents.size(); i-- > 0;) {
    mv[i] = {agents[i], v % radix};
    v /= radix;
  }
  return mv;
}

move_vector_code move_vector_space::encode(const move_vector& mv) const {
  move_vector_code v = 0;
  for (const auto& [a, m] : mv)
    v = v * radix + m;
  return v;
}

} // namespace vorn

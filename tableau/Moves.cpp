#include "tableau/Moves.hpp"

#include <stdexcept>

namespace vorn {

movec_space movec_space::make(std::vector<agent> agents, move radix) {
  movec_space s;
  s.radix = radix;
  s.count = 1;
  for (std::size_t i = 0; i < agents.size(); ++i) {
    if (s.count > (movec_code{1} << 62) / radix)
      throw std::length_error("too many move vectors");
    s.count *= radix;
  }
  s.agents = std::move(agents);
  return s;
}

move movec_space::move_at(movec_code v, std::size_t agent_index) const {
  for (std::size_t i = agents.size() - 1; i > agent_index; --i)
    v /= radix;
  return v % radix;
}

move_vector movec_space::decode(movec_code v) const {
  move_vector mv(agents.size());
  for (std::size_t i = agents.size(); i-- > 0;) {
    mv[i] = {agents[i], v % radix};
    v /= radix;
  }
  return mv;
}

movec_code movec_space::encode(const move_vector& mv) const {
  movec_code v = 0;
  for (const auto& [a, m] : mv)
    v = v * radix + m;
  return v;
}

} // namespace vorn

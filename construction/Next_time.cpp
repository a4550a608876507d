#include "construction/Next_time.hpp"

#include <algorithm>

namespace vorn::Construction {

nexttime_list insert_nexttime(const nexttime_entry& e, nexttime_list list) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& d) {
    return d.pos > e.pos;
  });
  list.insert(it, e);
  return list;
}

nexttime_list create_lst_nexttime(const formula_set& F,
                                  const agent_set& sigma) {
  return create_lst_nexttime(F.elements(), sigma);
}

nexttime_list create_lst_nexttime(std::span<const formula> members,
                                  const agent_set& sigma) {
  // Greatest formula first; within each kind, numbers ascend, so negative
  // entries (positive index -1) come first, each kind in number order.
  nexttime_list list;
  std::int64_t next_neg = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    formula f = *it;
    if (f.is(kind::Neg) && f.sub().is(kind::Next) &&
        !agent_set::content_equal(f.sub().coalition(), sigma))
      list.push_back({-1, next_neg++, f});
  }
  std::int64_t next_pos = 0;
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->is(kind::Next))
      list.push_back({next_pos++, -1, *it});
  return list;
}

nexttime_counts get_nb_nextime(const nexttime_list& list) {
  std::int64_t m = std::count_if(list.begin(), list.end(),
                                 [](const auto& e) { return e.positive(); });
  std::int64_t total = static_cast<std::int64_t>(list.size());
  return {total, m, total - m};
}

movec_space create_ens_movec(const agent_set& sigma, move n) {
  return movec_space::make(sigma.elements(), n);
}
} // namespace vorn::Construction

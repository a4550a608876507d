#pragma once
// The successor formula sets of a state, one per outcome of its move
// vectors.

#include "formula/Formula.hpp"
#include "tableau/Labels.hpp"
#include "tableau/Moves.hpp"
#include "tableau/Vertex.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace vorn::Construction {

// Each element of l1 in front of each list of l2, all lists of the first
// element first.
template <class T>
std::vector<std::vector<T>> prod_cart(const std::vector<T>& l1,
                                      const std::vector<std::vector<T>>& l2) {
  std::vector<std::vector<T>> out;
  for (const T& x : l1)
    for (const auto& v : l2) {
      std::vector<T> w{x};
      w.insert(w.end(), v.begin(), v.end());
      out.push_back(std::move(w));
    }
  return out;
}

// The successor formula set of one move vector (given as a list).
agent_set function_n_sigma(const move_vector& sigma_vec, std::int64_t m);
std::int64_t function_neg_sigma(const move_vector& sigma_vec, std::int64_t m,
                                std::int64_t l);
formula_set function_gamma_sigma(const move_vector& sigma_vec,
                                 const nexttime_list& list,
                                 const agent_set& sigma, std::int64_t m,
                                 std::int64_t l);

struct successor {
  formula_set formulae;
  label_ptr movecs;
};
// One pair per distinct outcome; the pair holding the greatest vector first.
std::vector<successor>
get_formulae_pre_state(const nexttime_list& list,
                       const std::shared_ptr<const movec_space>& space,
                       std::int64_t m, std::int64_t l, const agent_set& sigma);

} // namespace vorn::Construction

#pragma once
// The construction steps on values: decomposition of a prestate's formulas
// into fully expanded sets, the numbered next-time formulas and move vectors
// of a state, and the successor formula sets of a state.

#include "formula/Formula.hpp"
#include "tableau/Global.hpp"
#include "tableau/Modules.hpp"

#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vorn::Construction {

// The fully expanded sets of F, ascending by tree comparison, equal trees
// once.
std::vector<formula_set> get_formulae_state(const formula_set& F,
                                            const agent_set& sigma);

// The same sets, with a look at each set's members on the way: putting the
// sets in order walks every set once, and visit(k, set, members) is called
// during that walk for the k-th set made (members ascending), so that the
// caller need not walk the sets again. made[i] is the k of sets[i].
struct ordered_expansion {
  std::vector<formula_set> sets;
  std::vector<std::size_t> made;
};
using set_visitor = std::function<void(
    std::size_t k, const formula_set& set, std::span<const formula> members)>;
ordered_expansion expand(const formula_set& F, const agent_set& sigma,
                         const set_visitor& visit);

// The placement rule: primitive formulas to the done set, others to do.
std::pair<formula_set, formula_set> add_do_todo1(formula f, formula_set done,
                                                 formula_set todo,
                                                 const agent_set& sigma);
std::pair<formula_set, formula_set> add_do_todo2(formula f1, formula f2,
                                                 formula_set done,
                                                 formula_set todo,
                                                 const agent_set& sigma);

nexttime_list create_lst_nexttime(const formula_set& F, const agent_set& sigma);
// The same from the members of F in ascending order.
nexttime_list create_lst_nexttime(std::span<const formula> members,
                                  const agent_set& sigma);
nexttime_list insert_nexttime(const nexttime_entry& e, nexttime_list list);
struct nexttime_counts {
  std::int64_t total, m, l;
};
nexttime_counts get_nb_nextime(const nexttime_list& list);
// All move vectors over sigma with moves 0 to n - 1.
movec_space create_ens_movec(const agent_set& sigma, move n);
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

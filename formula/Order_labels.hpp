#pragma once
// Numbers that keep the formula order, so that comparing two formulas of one
// factory is comparing two integers.
//
// Walking two formulas in step costs the depth of what they share: deep
// nests such as <<1>>G <<1>>G ... p, compared with their own subformulas
// while formula sets are built, made the decision cubic in the depth. Each
// new formula is placed once among the formulas made before it; that
// placement compares its kind and arguments with its neighbours', and its
// operands, made before it, already have their numbers. Formulas are placed
// in an ordered list whose numbers leave gaps; when a formula finds no gap
// between its neighbours, the smallest enclosing range of numbers that is
// sparse enough is spread out again (list labelling, amortised logarithmic
// in the number of formulas).

#include "formula/Formula.hpp"

#include <set>

namespace vorn {

class order_labels {
public:
  // Gives n its number. Its operands are already placed, and no placed
  // formula has n's structure.
  void place(formula_node& n);

private:
  struct by_arguments {
    bool operator()(const formula_node* x, const formula_node* y) const {
      return compare_by_arguments(*x, *y) < 0;
    }
  };
  using ordered_list = std::set<formula_node*, by_arguments>;

  void spread_around(ordered_list::iterator placed);

  ordered_list order_;
};

} // namespace vorn

#include "formula/Order_labels.hpp"

#include <cassert>
#include <cmath>
#include <iterator>

namespace vorn {
namespace {

// Numbers lie strictly between 0 and 2^63, which stand for "before the
// first" and "after the last" formula.
constexpr std::uint64_t after_last = std::uint64_t{1} << 63;
constexpr int widest_range = 63;

// A range of 2^i numbers is sparse enough to be spread out when it holds
// at most (2/1.4)^i formulas: the bound of list labelling, which also
// leaves every range at least two numbers per formula.
bool sparse_enough(std::size_t formulas, int range_bits) {
  return range_bits == widest_range ||
         static_cast<double>(formulas) <= std::pow(2.0 / 1.4, range_bits);
}

} // namespace

void order_labels::place(formula_node& n) {
  auto [placed, inserted] = order_.insert(&n);
  assert(inserted && "two formulas with one structure");
  (void)inserted;
  std::uint64_t lower =
      placed == order_.begin() ? 0 : (*std::prev(placed))->order_label;
  auto following = std::next(placed);
  std::uint64_t upper =
      following == order_.end() ? after_last : (*following)->order_label;
  if (upper - lower >= 2)
    n.order_label = lower + (upper - lower) / 2;
  else
    spread_around(placed);
}

// Widens an aligned range of numbers around the new formula until it is
// sparse enough, then spreads the formulas in it evenly over it.
void order_labels::spread_around(ordered_list::iterator placed) {
  std::uint64_t anchor = placed != order_.begin()
                             ? (*std::prev(placed))->order_label
                             : (*std::next(placed))->order_label;
  auto first = placed, last = placed;
  std::size_t formulas = 1;
  for (int bits = 1; bits <= widest_range; ++bits) {
    std::uint64_t low = anchor & ~((std::uint64_t{1} << bits) - 1);
    std::uint64_t high = low + (std::uint64_t{1} << bits);
    while (first != order_.begin() && (*std::prev(first))->order_label >= low) {
      --first;
      ++formulas;
    }
    while (std::next(last) != order_.end() &&
           (*std::next(last))->order_label < high) {
      ++last;
      ++formulas;
    }
    if (!sparse_enough(formulas, bits))
      continue;
    std::uint64_t step = (high - low) / formulas;
    std::uint64_t label = low + step / 2;
    for (auto it = first;; ++it, label += step) {
      (*it)->order_label = label;
      if (it == last)
        break;
    }
    return;
  }
}

} // namespace vorn

#include "tableau/Labels.hpp"

#include <algorithm>

namespace vorn {

bool label::contains(move_vector_code v) const {
  return std::binary_search(vectors.begin(), vectors.end(), v);
}

const label_ptr& empty_label() {
  static const label_ptr empty = std::make_shared<const label>();
  return empty;
}

namespace {

// The shape that inserting 0, 1, ..., size - 1 in this order gives, with the
// same rebalancing as every set tree. Nodes are the in-order positions.
struct shape {
  std::vector<std::int32_t> left, right, height;
  std::int32_t root = -1;

  explicit shape(std::size_t size)
      : left(size, -1), right(size, -1), height(size, 1) {
    for (std::size_t i = 0; i < size; ++i)
      root = insert_last(root, static_cast<std::int32_t>(i));
  }

  int h(std::int32_t n) const { return n < 0 ? 0 : height[n]; }
  std::int32_t make(std::int32_t l, std::int32_t v, std::int32_t r) {
    left[v] = l;
    right[v] = r;
    height[v] = 1 + std::max(h(l), h(r));
    return v;
  }
  std::int32_t rebalance(std::int32_t l, std::int32_t v, std::int32_t r) {
    if (h(l) > h(r) + 2) {
      std::int32_t ll = left[l], lr = right[l];
      if (h(ll) >= h(lr))
        return make(ll, l, make(lr, v, r));
      std::int32_t lrl = left[lr], lrr = right[lr];
      return make(make(ll, l, lrl), lr, make(lrr, v, r));
    }
    if (h(r) > h(l) + 2) {
      std::int32_t rl = left[r], rr = right[r];
      if (h(rr) >= h(rl))
        return make(make(l, v, rl), r, rr);
      std::int32_t rll = left[rl], rlr = right[rl];
      return make(make(l, v, rll), rl, make(rlr, r, rr));
    }
    return make(l, v, r);
  }
  // x is greater than every node, so it goes down the right spine.
  std::int32_t insert_last(std::int32_t t, std::int32_t x) {
    if (t < 0)
      return make(-1, x, -1);
    return rebalance(left[t], t, insert_last(right[t], x));
  }
};

int compare_nodes(const label& a, const shape& sa, std::int32_t na,
                  const label& b, const shape& sb, std::int32_t nb) {
  if (na < 0 || nb < 0)
    return na < 0 ? (nb < 0 ? 0 : -1) : 1;
  if (int c = compare_nodes(a, sa, sa.left[na], b, sb, sb.left[nb]); c != 0)
    return c;
  move_vector_code x = a.vectors[na], y = b.vectors[nb];
  if (x != y)
    return x < y ? -1 : 1;
  return compare_nodes(a, sa, sa.right[na], b, sb, sb.right[nb]);
}

} // namespace

int compare_labels(const label& a, const label& b) {
  if (&a == &b)
    return 0;
  if (a.vectors.empty() || b.vectors.empty()) // the empty tree comes first
    return a.vectors.empty() ? (b.vectors.empty() ? 0 : -1) : 1;
  if (a.vectors.size() == b.vectors.size()) {
    // Same shape: the tree comparison is the in-order (sorted) comparison.
    auto [ia, ib] = std::mismatch(a.vectors.begin(), a.vectors.end(),
                                  b.vectors.begin());
    if (ia == a.vectors.end())
      return 0;
    return *ia < *ib ? -1 : 1;
  }
  // Rare (two labels of one state to one successor, of different sizes):
  // the shapes are worked out afresh.
  const shape sa(a.vectors.size());
  const shape sb(b.vectors.size());
  return compare_nodes(a, sa, sa.root, b, sb, sb.root);
}

bool same_label(label_ref a, label_ref b) {
  return a == b || (a->vectors.size() == b->vectors.size() &&
                    compare_labels(*a, *b) == 0);
}

} // namespace vorn

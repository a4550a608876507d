/*
 * Keeps many formula sets as balanced search trees in one node array, where a tree is the number
 * of its root and 0 is the empty tree. Nodes are not changed once made: an insertion or removal
 * makes new nodes along one path and shares the rest. Shared nodes go through a hash index, so the
 * same left tree, member and right tree give the same number; to-do nodes skip the index and are
 * simply appended. Tree numbers hold until clear.
 */
#include "construction/Shared_trees.hpp"

#include "formula/Pretty_printer.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <stdexcept>

namespace vorn::construction {

namespace {
constexpr std::uint64_t hash_base = 0x100000001b3ULL;

std::uint64_t slot_hash(std::uint32_t l, std::uint32_t member, std::uint32_t r) {
  std::uint64_t h = (std::uint64_t{l} << 32 | r) * 0x9e3779b97f4a7c15ULL;
  return (h ^ (h >> 29) ^ member) * 0xbf58476d1ce4e5b9ULL;
}

constexpr unsigned recent_insertion_bits = 14; // 16,384 entries, 256 KiB
// The index outgrows the cache at about this many slots (1 MiB); below it,
// small decisions spare themselves the table of recent insertions.
constexpr std::size_t index_size_for_recent_insertions = std::size_t{1} << 16;
} // namespace

// Node 0 stands for the empty tree. Its height, size and hash of 0 and its power of 1 let make
// combine children without testing for empty ones.
shared_trees::shared_trees() : nodes_(1), index_(1024, slot{0, 0, 0, 0}) {
  nodes_[0] = node{0, 0, 0, 0, 0, formula(), 0, 1};
}

void shared_trees::clear() {
  if (nodes_.size() == 1)
    return; // nothing made since the last clear
  // The index is cut down only when it is far too large for the last use. After 1000 shared nodes
  // wanted is 4096, so 65,536 slots shrink to 4096, while 16,384 are kept and wiped.
  std::size_t wanted = 1024;
  while (wanted < 4 * shared_count_)
    wanted *= 2;
  if (index_.size() > 4 * wanted)
    index_.assign(wanted, slot{0, 0, 0, 0});
  else
    std::fill(index_.begin(), index_.end(), slot{0, 0, 0, 0});
  // A new decomposition number outdates the remembered insertions without wiping them. When the
  // counter wraps to 0 the table is wiped, and counting resumes at 1 so that wiped entries, which
  // carry 0, cannot match.
  if (++decomposition_ == 0) {
    std::fill(recent_insertions_.begin(), recent_insertions_.end(),
              insertion{0, 0, 0, 0});
    decomposition_ = 1;
  }
  nodes_.resize(1);
  shared_count_ = 0;
  sets_.clear();
}

template <bool Shared>
shared_trees::tree shared_trees::make(tree l, formula v, tree r) {
  // Node numbers are 32 bits wide: a decomposition that needs more nodes is
  // refused like one that needs more memory than there is.
  if (nodes_.size() == std::numeric_limits<tree>::max()) [[unlikely]]
    throw std::length_error("more shared trees than numbers");
  const node& L = nodes_[l];
  const node& R = nodes_[r];
  if constexpr (!Shared) {
    // Size, text, hash and power stay 0 here, so same_texts must not be given such a tree.
    nodes_.push_back(node{l, r, 1 + std::max(L.height, R.height), 0, 0, v, 0, 0});
    return static_cast<tree>(nodes_.size() - 1);
  }
  std::uint32_t member = v.id();
  std::size_t mask = index_.size() - 1;
  for (std::size_t at = slot_hash(l, member, r) & mask;; at = (at + 1) & mask) {
    const slot& s = index_[at];
    if (s.t == 0) {
      // The hash reads the texts in ascending order as digits in base hash_base, and power is that
      // base raised to the size. Texts a, b, c give (a+1)B² + (b+1)B + (c+1) whatever the tree's
      // shape, so differently balanced trees can be compared.
      std::uint32_t text = pretty_printer::web_text_id(v);
      node n{l,
             r,
             1 + std::max(L.height, R.height),
             L.size + 1 + R.size,
             text,
             v,
             (L.hash * hash_base + text + 1) * R.power + R.hash,
             L.power * hash_base * R.power};
      tree t = static_cast<tree>(nodes_.size());
      nodes_.push_back(n);
      index_[at] = slot{l, r, member, t};
      // At most half the slots stay filled, which guarantees that probing meets a free one. With
      // 1024 slots, the 513th shared node doubles the index.
      if (2 * ++shared_count_ > index_.size())
        grow_index();
      return t;
    }
    if (s.left == l && s.right == r && s.member == member)
      return s.t;
  }
}

void shared_trees::grow_index() {
  std::vector<slot> old = std::move(index_);
  index_.assign(2 * old.size(), slot{0, 0, 0, 0});
  if (recent_insertions_.empty() &&
      index_.size() >= index_size_for_recent_insertions)
    recent_insertions_.assign(std::size_t{1} << recent_insertion_bits,
                              insertion{0, 0, 0, 0});
  std::size_t mask = index_.size() - 1;
  for (const slot& s : old) {
    if (s.t == 0)
      continue;
    std::size_t at = slot_hash(s.left, s.member, s.right) & mask;
    while (index_[at].t != 0)
      at = (at + 1) & mask;
    index_[at] = s;
  }
}

// Expects l below v and v below r. Child heights may differ by 2; at 4 against 1 the tree is
// rotated, twice if the inner grandchild is the taller. Nodes are copied out first because make
// may move the array.
template <bool Shared>
shared_trees::tree shared_trees::rebalance(tree l, formula v, tree r) {
  std::uint32_t hl = nodes_[l].height, hr = nodes_[r].height;
  if (hl > hr + 2) {
    node L = nodes_[l];
    if (nodes_[L.left].height >= nodes_[L.right].height)
      return make<Shared>(L.left, L.elem, make<Shared>(L.right, v, r));
    node LR = nodes_[L.right];
    return make<Shared>(make<Shared>(L.left, L.elem, LR.left), LR.elem, make<Shared>(LR.right, v, r));
  }
  if (hr > hl + 2) {
    node R = nodes_[r];
    if (nodes_[R.right].height >= nodes_[R.left].height)
      return make<Shared>(make<Shared>(l, v, R.left), R.elem, R.right);
    node RL = nodes_[R.left];
    return make<Shared>(make<Shared>(l, v, RL.left), RL.elem, make<Shared>(RL.right, R.elem, R.right));
  }
  return make<Shared>(l, v, r);
}

template <bool Shared>
shared_trees::tree shared_trees::insert_as(tree t, formula x) {
  if (t == 0)
    return make<Shared>(0, x, 0);
  node n = nodes_[t]; // a copy: making nodes may move the array
  int c = vorn::compare(x, n.elem);
  if (c == 0)
    return t;
  // An unchanged child number means x was already there, so t itself is returned and no node is
  // made.
  if (c < 0) {
    tree l = insert_as<Shared>(n.left, x);
    return l == n.left ? t : rebalance<Shared>(l, n.elem, n.right);
  }
  tree r = insert_as<Shared>(n.right, x);
  return r == n.right ? t : rebalance<Shared>(n.left, n.elem, r);
}

shared_trees::tree shared_trees::insert(tree t, formula x) {
  if (recent_insertions_.empty())
    return insert_as<true>(t, x);
  const std::uint32_t member = x.id();
  // This reference survives the insertion below, because grow_index allocates the table only while
  // it is empty. An entry with the same hash bits is simply overwritten.
  insertion& seen = recent_insertions_[slot_hash(t, member, 0) >>
                                        (64 - recent_insertion_bits)];
  if (seen.decomposition == decomposition_ && seen.into == t &&
      seen.member == member)
    return seen.result;
  tree result = insert_as<true>(t, x);
  seen = insertion{t, member, result, decomposition_};
  return result;
}

shared_trees::tree shared_trees::insert_todo(tree t, formula x) {
  return insert_as<false>(t, x);
}

shared_trees::tree shared_trees::remove_min_todo(tree t) {
  node n = nodes_[t];
  if (n.left == 0)
    return n.right;
  return rebalance<false>(remove_min_todo(n.left), n.elem, n.right);
}

bool shared_trees::contains(tree t, formula x) const {
  while (t != 0) {
    const node& n = nodes_[t];
    int c = vorn::compare(x, n.elem);
    if (c == 0)
      return true;
    t = c < 0 ? n.left : n.right;
  }
  return false;
}

formula shared_trees::smallest(tree t) const {
  while (nodes_[t].left != 0)
    t = nodes_[t].left;
  return nodes_[t].elem;
}

// Orders by shape as well as by members: with 1 < 2, root 1 with right child 2 comes before root 2
// with left child 1, since an empty left tree is least.
int shared_trees::compare(tree a, tree b) const {
  if (a == b)
    return 0;
  if (a == 0)
    return -1;
  if (b == 0)
    return 1;
  const node& x = nodes_[a];
  const node& y = nodes_[b];
  if (int c = compare(x.left, y.left); c != 0)
    return c;
  if (int c = vorn::compare(x.elem, y.elem); c != 0)
    return c;
  return compare(x.right, y.right);
}

bool shared_trees::same_texts(tree a, tree b) const {
  if (a == b)
    return true;
  // Differing sizes or hashes settle the answer at once; equal hashes may still be a collision, so
  // the texts are then compared one by one.
  if (nodes_[a].size != nodes_[b].size || nodes_[a].hash != nodes_[b].hash)
    return false;
  // Both walks in ascending order, side by side, on fixed stacks: heights
  // stay below twice the logarithm of the node count.
  struct walk {
    std::array<tree, 128> stack;
    std::size_t depth = 0;
  } wa, wb;
  auto descend = [&](walk& w, tree t) {
    for (; t != 0; t = nodes_[t].left)
      w.stack[w.depth++] = t;
  };
  descend(wa, a);
  descend(wb, b);
  while (wa.depth != 0 && wb.depth != 0) {
    tree x = wa.stack[--wa.depth], y = wb.stack[--wb.depth];
    if (nodes_[x].text != nodes_[y].text)
      return false;
    descend(wa, nodes_[x].right);
    descend(wb, nodes_[y].right);
  }
  return wa.depth == 0 && wb.depth == 0;
}

formula_set shared_trees::to_set(tree t) {
  if (t == 0)
    return formula_set();
  if (sets_.size() < nodes_.size())
    sets_.resize(nodes_.size());
  // An empty entry means not converted yet, which is unambiguous because a tree other than 0 has a
  // member. Subtrees common to several sets are converted once.
  if (sets_[t].empty()) {
    node n = nodes_[t];
    formula_set l = to_set(n.left);
    formula_set r = to_set(n.right);
    sets_[t] = formula_set::join(l, n.elem, r);
  }
  return sets_[t];
}

} // namespace vorn::construction

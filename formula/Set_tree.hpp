#pragma once
// A persistent height-balanced search tree, the one representation of agent
// sets and formula sets. Its shape is observable: the tree comparison looks at
// it, and through coalitions it takes part in the formula order. So insertion
// and rebalancing follow one fixed algorithm (heights of siblings may differ
// by up to two), and every tree whose shape matters is built by insertion.

#include "formula/Node_pool.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

namespace vorn {

// Cmp is a three-way comparison: negative, zero or positive. Storage says
// where a node holding a given element lives (see Node_pool.hpp). Reference
// counts are plain: a tree is used by one thread at a time.
template <class T, class Cmp, class Storage = heap_node_storage>
class set_tree {
public:
  struct node;
  // A counted reference to a node; empty for the empty tree.
  class node_ptr {
  public:
    node_ptr() = default;
    node_ptr(std::nullptr_t) {}
    explicit node_ptr(node* n) : n_(n) { acquire(); }
    node_ptr(const node_ptr& o) : n_(o.n_) { acquire(); }
    node_ptr(node_ptr&& o) noexcept : n_(o.n_) { o.n_ = nullptr; }
    node_ptr& operator=(node_ptr o) noexcept {
      std::swap(n_, o.n_);
      return *this;
    }
    ~node_ptr() { release(n_); }

    const node* get() const { return n_; }
    const node* operator->() const { return n_; }
    const node& operator*() const { return *n_; }
    explicit operator bool() const { return n_ != nullptr; }
    friend bool operator==(const node_ptr& a, const node_ptr& b) {
      return a.n_ == b.n_;
    }

  private:
    void acquire() const {
      if (n_)
        ++n_->refs;
    }
    static void release(node* n) {
      // Children are released by the node's destructor: the depth of this
      // recursion is the height of a balanced tree.
      if (n && --n->refs == 0) {
        T elem = n->elem;
        n->~node();
        Storage::release(elem, n);
      }
    }
    node* n_ = nullptr;
  };
  struct node {
    node_ptr left;
    T elem;
    node_ptr right;
    int height;
    mutable std::uint32_t refs = 0;
  };

  set_tree() = default;
  static set_tree singleton(const T& x) { return set_tree().insert(x); }

  // The node (l, x, r) as it is: for rebuilding a tree whose shape was
  // worked out elsewhere by the same insertion. The caller keeps every
  // member of l below x and every member of r above it.
  static set_tree join(const set_tree& l, const T& x, const set_tree& r) {
    return set_tree(make(l.root_, x, r.root_));
  }

  bool empty() const { return !root_; }
  const node* root() const { return root_.get(); }
  int height() const { return height_of(root_); }

  // Returns this very tree (shape included) when x is already a member.
  set_tree insert(const T& x) const { return set_tree(insert_into(root_, x)); }

  bool contains(const T& x) const {
    const node* n = root_.get();
    while (n) {
      int c = Cmp{}(x, n->elem);
      if (c == 0)
        return true;
      n = c < 0 ? n->left.get() : n->right.get();
    }
    return false;
  }

  const T& smallest() const {
    const node* n = root_.get();
    while (n->left)
      n = n->left.get();
    return n->elem;
  }

  // Visits the members in ascending order.
  template <class F> void for_each(F&& f) const { visit(root_.get(), f); }

  std::vector<T> elements() const {
    std::vector<T> out;
    for_each([&](const T& x) { out.push_back(x); });
    return out;
  }

  std::size_t size() const {
    std::size_t n = 0;
    for_each([&](const T&) { ++n; });
    return n;
  }

  template <class P> bool exists(P&& p) const {
    bool found = false;
    auto step = [&](const T& x) {
      if (p(x))
        found = true;
      return !found;
    };
    visit_until(root_.get(), step);
    return found;
  }

  // The set without its least member. Only for sets whose shape no result
  // depends on (to-do sets).
  set_tree remove_min() const { return set_tree(remove_min_from(root_)); }

  set_tree union_with(const set_tree& other) const {
    set_tree out = *this;
    other.for_each([&](const T& x) { out = out.insert(x); });
    return out;
  }

  bool subset_of(const set_tree& other) const {
    return !exists([&](const T& x) { return !other.contains(x); });
  }

  // Left subtree, then element, then right subtree: the shape decides.
  static int tree_compare(const set_tree& a, const set_tree& b) {
    return compare_nodes(a.root_.get(), b.root_.get());
  }

  // Writes the tree as a sequence of numbers whose lexicographic order is the
  // tree order, given rank(x), a number below 2^31 that orders elements as
  // Cmp does. A subtree is the length of its left spine, then, from the
  // bottom of the spine up, each node's (rank << 1 | has a right subtree)
  // followed by that right subtree. Two sequences first differ where the tree
  // comparison decides, at a spine length (the shorter spine meets an empty
  // left subtree first) or at a node (element first, then right subtree).
  // The empty tree is the single number 0.
  template <class Rank, class Emit>
  void write_order_tokens(Rank&& rank, Emit&& emit) const {
    if (!root_)
      emit(std::uint32_t{0});
    else
      write_subtree_tokens(root_.get(), rank, emit);
  }

  // Ascending enumerations compared element by element, shorter first.
  static int content_compare(const set_tree& a, const set_tree& b) {
    if (a.root_ == b.root_)
      return 0;
    in_order x(a.root_.get()), y(b.root_.get());
    while (true) {
      const T* ex = x.next();
      const T* ey = y.next();
      if (!ex || !ey)
        return ex ? 1 : ey ? -1 : 0;
      if (int c = Cmp{}(*ex, *ey); c != 0)
        return c;
    }
  }

  // Whether the ascending enumerations agree member by member under key.
  template <class Key>
  static bool equal_by(const set_tree& a, const set_tree& b, Key&& key) {
    if (a.root_ == b.root_)
      return true;
    in_order x(a.root_.get()), y(b.root_.get());
    while (true) {
      const T* ex = x.next();
      const T* ey = y.next();
      if (!ex || !ey)
        return !ex && !ey;
      if (key(*ex) != key(*ey))
        return false;
    }
  }

  // equal_by against a set given by its members in ascending order.
  template <class Key>
  static bool equal_by(const set_tree& a, std::span<const T> members,
                       Key&& key) {
    in_order x(a.root_.get());
    for (const T& m : members) {
      const T* e = x.next();
      if (!e || key(*e) != key(m))
        return false;
    }
    return x.next() == nullptr;
  }

  static bool content_equal(const set_tree& a, const set_tree& b) {
    return content_compare(a, b) == 0;
  }

private:
  // An ascending walk without allocation. Heights stay below twice the
  // logarithm of the size, so a fixed stack is enough for any set that fits
  // in memory.
  class in_order {
  public:
    explicit in_order(const node* n) { descend(n); }
    const T* next() {
      if (depth_ == 0)
        return nullptr;
      const node* n = stack_[--depth_];
      descend(n->right.get());
      return &n->elem;
    }

  private:
    void descend(const node* n) {
      for (; n; n = n->left.get())
        stack_[depth_++] = n;
    }
    const node* stack_[128];
    int depth_ = 0;
  };

  explicit set_tree(node_ptr r) : root_(std::move(r)) {}

  static int height_of(const node_ptr& n) { return n ? n->height : 0; }

  static node_ptr make(node_ptr l, const T& v, node_ptr r) {
    int h = 1 + std::max(height_of(l), height_of(r));
    void* slot = Storage::allocate(v, sizeof(node));
    node* n = new (slot) node{std::move(l), v, std::move(r), h, 0};
    return node_ptr(n);
  }

  static node_ptr rebalance(node_ptr l, const T& v, node_ptr r) {
    int hl = height_of(l), hr = height_of(r);
    if (hl > hr + 2) {
      const node& L = *l;
      if (height_of(L.left) >= height_of(L.right))
        return make(L.left, L.elem, make(L.right, v, std::move(r)));
      const node& LR = *L.right;
      return make(make(L.left, L.elem, LR.left), LR.elem,
                  make(LR.right, v, std::move(r)));
    }
    if (hr > hl + 2) {
      const node& R = *r;
      if (height_of(R.right) >= height_of(R.left))
        return make(make(std::move(l), v, R.left), R.elem, R.right);
      const node& RL = *R.left;
      return make(make(std::move(l), v, RL.left), RL.elem,
                  make(RL.right, R.elem, R.right));
    }
    return make(std::move(l), v, std::move(r));
  }

  static node_ptr insert_into(const node_ptr& t, const T& x) {
    if (!t)
      return make(nullptr, x, nullptr);
    int c = Cmp{}(x, t->elem);
    if (c == 0)
      return t;
    if (c < 0) {
      node_ptr l = insert_into(t->left, x);
      return l == t->left ? t : rebalance(std::move(l), t->elem, t->right);
    }
    node_ptr r = insert_into(t->right, x);
    return r == t->right ? t : rebalance(t->left, t->elem, std::move(r));
  }

  static node_ptr remove_min_from(const node_ptr& t) {
    if (!t->left)
      return t->right;
    return rebalance(remove_min_from(t->left), t->elem, t->right);
  }

  template <class Rank, class Emit>
  static void write_subtree_tokens(const node* n, Rank& rank, Emit& emit) {
    const node* spine[128];
    std::uint32_t length = 0;
    for (; n; n = n->left.get())
      spine[length++] = n;
    emit(length);
    while (length > 0) {
      const node* m = spine[--length];
      emit(static_cast<std::uint32_t>(rank(m->elem)) << 1 |
           static_cast<std::uint32_t>(m->right ? 1 : 0));
      if (m->right)
        write_subtree_tokens(m->right.get(), rank, emit);
    }
  }

  template <class F> static void visit(const node* n, F& f) {
    while (n) {
      visit(n->left.get(), f);
      f(n->elem);
      n = n->right.get();
    }
  }

  // f returns false to stop the walk; the result says whether to go on.
  template <class F> static bool visit_until(const node* n, F& f) {
    while (n) {
      if (!visit_until(n->left.get(), f) || !f(n->elem))
        return false;
      n = n->right.get();
    }
    return true;
  }

  static int compare_nodes(const node* a, const node* b) {
    if (a == b)
      return 0;
    if (!a)
      return -1;
    if (!b)
      return 1;
    if (int c = compare_nodes(a->left.get(), b->left.get()); c != 0)
      return c;
    if (int c = Cmp{}(a->elem, b->elem); c != 0)
      return c;
    return compare_nodes(a->right.get(), b->right.get());
  }

  node_ptr root_;
};

} // namespace vorn

#pragma once
// Formulas of the alternating-time temporal logic, their one total order, and
// the sets built on it.
//
// A formula is a pointer to an immutable node that is unique for its structure
// (coalition tree shapes included) within the factory that made it: equality
// under the formula order is pointer identity, and each node caches what is
// derived from it once. The factory (Formula_factory.hpp) owns the nodes and
// the nodes of the formula sets built on them; formulas of two factories
// never meet.

#include "formula/Set_tree.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vorn {

using agent = std::int64_t;

struct agent_cmp {
  int operator()(agent a, agent b) const { return a < b ? -1 : a > b ? 1 : 0; }
};
using agent_set = set_tree<agent, agent_cmp>;

// Implies and Eventually are display-only: no stored formula has them.
enum class kind : std::uint8_t {
  Top,
  Prop,
  Neg,
  And,
  Or,
  Implies,
  Next,
  Always,
  Until,
  Eventually
};

struct formula_node;
class formula_factory;

class formula {
public:
  formula() = default; // the null formula, used only as "no argument"

  // Top and propositions come from a factory; the other formulas are made
  // by the factory of their operands (which must all have the same one).
  static formula neg(formula f);
  static formula conjunction(formula a, formula b);
  static formula disjunction(formula a, formula b);
  static formula next(const agent_set& coalition, formula f);
  static formula always(const agent_set& coalition, formula f);
  static formula until(const agent_set& coalition, formula a, formula b);
  // Until(A, Top, f): the stored form of "A can eventually enforce f".
  static formula eventually(const agent_set& coalition, formula f);

  kind get_kind() const;
  const std::string& name() const;    // Prop
  const agent_set& coalition() const; // Next, Always, Until
  formula sub() const;                // Neg, Next, Always: the operand
  formula left() const;               // And, Or, Until: the first argument
  formula right() const;              // And, Or, Until: the second argument
  // Number of nested operators below and including this one.
  std::uint32_t depth() const;
  std::uint32_t id() const; // creation number, for hashing only

  // The factory that made this formula (Top and propositions come from it).
  formula_factory& factory() const;

  bool is(kind k) const { return get_kind() == k; }
  bool is_null() const { return node_ == nullptr; }
  const formula_node* node() const { return node_; }

  friend bool operator==(formula a, formula b) { return a.node_ == b.node_; }

private:
  friend class formula_factory;
  explicit formula(const formula_node* n) : node_(n) {}
  static formula intern(formula_node&& n);
  const formula_node* node_ = nullptr;
};

// The nodes of a formula set live in the pool of the factory of their
// formula, and go back there.
struct formula_set_node_storage {
  static void* allocate(formula f, std::size_t bytes);
  static void release(formula f, void* slot);
};

// The formula order: Top first, then by kind rank, then argument by argument.
int compare(formula f, formula g);
// The same order worked out from kinds and arguments, the operands compared
// by `compare`: how a new formula finds its place among those of its
// factory, and how formulas of two factories compare.
int compare_by_arguments(const formula_node& x, const formula_node& y);

struct formula_cmp {
  int operator()(formula a, formula b) const { return compare(a, b); }
};
using formula_set = set_tree<formula, formula_cmp, formula_set_node_storage>;

// The factory of the formulas of a set that is not empty.
formula_factory& factory_of(const formula_set& nonempty);

// The node behind a formula. Cached texts live here so that every formula is
// printed at most once per notation.
struct formula_node {
  formula_factory* owner = nullptr;
  node_pool* set_nodes = nullptr; // the owner's pool of formula-set nodes
  kind k = kind::Top;
  std::string name;
  agent_set coalition;
  formula a, b;
  std::uint32_t depth = 0;
  std::uint32_t id = 0;
  std::size_t hash = 0;
  // Orders the formulas of the owner as the formula order does (see
  // Order_labels.hpp); it changes as formulas are made, the order does not.
  std::uint64_t order_label = 0;
  mutable std::unique_ptr<const std::string> web_core;
  mutable std::unique_ptr<const std::string> line_core;
  mutable std::int64_t web_text_id = -1; // the interned web text, see printer
};

// The accessors are read in every inner loop: defined here to be inlined.
inline kind formula::get_kind() const { return node_->k; }
inline const std::string& formula::name() const { return node_->name; }
inline const agent_set& formula::coalition() const { return node_->coalition; }
inline formula formula::sub() const { return node_->a; }
inline formula formula::left() const { return node_->a; }
inline formula formula::right() const { return node_->b; }
inline std::uint32_t formula::depth() const { return node_->depth; }
inline std::uint32_t formula::id() const { return node_->id; }
inline formula_factory& formula::factory() const { return *node_->owner; }

inline int compare(formula f, formula g) {
  const formula_node* x = f.node();
  const formula_node* y = g.node();
  if (x->owner != y->owner) [[unlikely]]
    return compare_by_arguments(*x, *y);
  return x->order_label < y->order_label   ? -1
         : x->order_label > y->order_label ? 1
                                           : 0;
}

inline formula_factory& factory_of(const formula_set& nonempty) {
  return nonempty.root()->elem.factory();
}

inline void* formula_set_node_storage::allocate(formula f, std::size_t) {
  return f.node()->set_nodes->allocate();
}
inline void formula_set_node_storage::release(formula f, void* slot) {
  f.node()->set_nodes->release(slot);
}

} // namespace vorn

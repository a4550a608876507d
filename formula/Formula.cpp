/*
 * Builds formulas so that equal structure within a factory means the same node, and works out
 * their total order. Each builder fills a node with make_node and passes it to
 * formula_factory::intern, which returns the node already stored for that structure or stores the
 * new one with its depth, hash, id and place in the order. Operands are interned before the
 * formula that holds them, so hashing and equality need only their ids and pointers.
 */
#include "formula/Formula_factory.hpp"

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <stdexcept>
#include <vector>

namespace vorn {
namespace {

std::size_t mix(std::size_t h, std::size_t v) {
  return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
}

// Hash of a coalition tree, shape included, since interning keys on shape.
std::size_t hash_tree(const agent_set::node* n) {
  // An absent child still adds a value, so trees with the same agents in different shapes usually
  // hash apart.
  if (!n)
    return 0x51ed27;
  std::size_t h = mix(hash_tree(n->left.get()), std::hash<agent>{}(n->elem));
  return mix(h, hash_tree(n->right.get()));
}

std::size_t structural_hash(const formula_node& n) {
  std::size_t h = static_cast<std::size_t>(n.k);
  h = mix(h, std::hash<std::string>{}(n.name));
  h = mix(h, hash_tree(n.coalition.root()));
  // The id stands for the whole operand, so no walk into it is needed. A null operand and the
  // formula with id 0 mix in the same value; node_equal tells them apart.
  h = mix(h, n.a.is_null() ? 0 : n.a.id());
  h = mix(h, n.b.is_null() ? 0 : n.b.id());
  return h;
}

int compare_names(const std::string& x, const std::string& y) {
  // Bytes as unsigned values, a proper prefix first: std::string::compare
  // uses char_traits<char>, which compares as unsigned char.
  int c = x.compare(y);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Kind rank in the order; Top is handled before ranks are looked at.
int rank(kind k) { return static_cast<int>(k) - 1; }

// The factory of a formula's operands; all of them must have the same.
formula_factory& formula_factory_of(formula a, formula b = {}) {
  if (!b.is_null() && &a.factory() != &b.factory())
    throw std::invalid_argument("formulas of two factories in one formula");
  return a.factory();
}

formula_node make_node(formula_factory* owner, kind k, std::string name,
                       agent_set c, formula a, formula b) {
  formula_node n;
  n.owner = owner;
  n.k = k;
  n.name = std::move(name);
  n.coalition = std::move(c);
  n.a = a;
  n.b = b;
  return n;
}

} // namespace

// formula_set_node_storage::allocate ignores the size asked for, so the slot size set here must
// fit a formula_set node.
formula_factory::formula_factory()
    : set_nodes_(sizeof(formula_set::node), alignof(formula_set::node)) {}

formula_factory::~formula_factory() = default;

bool formula_factory::node_equal::operator()(const formula_node* x,
                                             const formula_node* y) const {
  return x->k == y->k && x->a == y->a && x->b == y->b && x->name == y->name &&
         agent_set::tree_compare(x->coalition, y->coalition) == 0;
}

formula formula::intern(formula_node&& n) { return n.owner->intern(std::move(n)); }

formula formula_factory::intern(formula_node&& n) {
  n.set_nodes = &set_nodes_;
  n.depth = 1 + std::max(n.a.is_null() ? 0u : n.a.depth(),
                         n.b.is_null() ? 0u : n.b.depth());
  // Must be set before the lookup, because node_hash only reads this field.
  n.hash = structural_hash(n);
  if (auto it = index_.find(&n); it != index_.end())
    return formula(*it);
  // Only a structure not yet stored gets here. The id is the count before the append, so ids run
  // 0, 1, 2 in order of creation.
  n.id = static_cast<std::uint32_t>(nodes_.size());
  nodes_.push_back(std::move(n));
  // A deque leaves its elements in place when it grows at the end, so this address stays valid for
  // index_ and for the formulas handed out. From here on n is moved from.
  formula_node* stored = &nodes_.back();
  order_.place(*stored);
  index_.insert(stored);
  return formula(stored);
}


formula formula_factory::top() {
  return intern(make_node(this, kind::Top, {}, {}, {}, {}));
}
formula formula_factory::prop(std::string_view name) {
  return intern(make_node(this, kind::Prop, std::string(name), {}, {}, {}));
}
formula formula::neg(formula f) {
  return intern(make_node(&formula_factory_of(f), kind::Neg, {}, {}, f, {}));
}
formula formula::conjunction(formula a, formula b) {
  return intern(make_node(&formula_factory_of(a, b), kind::And, {}, {}, a, b));
}
formula formula::disjunction(formula a, formula b) {
  return intern(make_node(&formula_factory_of(a, b), kind::Or, {}, {}, a, b));
}
formula formula::next(const agent_set& c, formula f) {
  return intern(make_node(&formula_factory_of(f), kind::Next, {}, c, f, {}));
}
formula formula::always(const agent_set& c, formula f) {
  return intern(make_node(&formula_factory_of(f), kind::Always, {}, c, f, {}));
}
formula formula::until(const agent_set& c, formula a, formula b) {
  return intern(
      make_node(&formula_factory_of(a, b), kind::Until, {}, c, a, b));
}
formula formula::eventually(const agent_set& c, formula f) {
  return until(c, f.factory().top(), f);
}

int compare_by_arguments(const formula_node& x, const formula_node& y) {
  if (&x == &y)
    return 0;
  // If only x is Top this gives 0 - 1 = -1, so x comes first; two Tops give 1 - 1 = 0.
  if (x.k == kind::Top || y.k == kind::Top) // Top of two factories: equal
    return (y.k == kind::Top) - (x.k == kind::Top);
  // Ranks follow the enumerators, so moving one within kind changes the formula order: Prop has 0,
  // And 2, Next 5 and Until 7.
  if (x.k != y.k)
    return rank(x.k) < rank(y.k) ? -1 : 1;
  switch (x.k) {
  case kind::Prop:
    return compare_names(x.name, y.name);
  case kind::Neg:
    return compare(x.a, y.a);
  case kind::And:
  case kind::Or:
  case kind::Implies:
    if (int c = compare(x.a, y.a); c != 0)
      return c;
    return compare(x.b, y.b);
  case kind::Next:
  case kind::Always:
  case kind::Eventually:
    if (int c = agent_set::tree_compare(x.coalition, y.coalition); c != 0)
      return c;
    return compare(x.a, y.a);
  case kind::Until:
    if (int c = agent_set::tree_compare(x.coalition, y.coalition); c != 0)
      return c;
    if (int c = compare(x.a, y.a); c != 0)
      return c;
    return compare(x.b, y.b);
  case kind::Top:
    break;
  }
  return 0;
}

std::uint32_t formula_factory::text_id(const std::string& text) {
  // The size is read before the insertion, so the first text gets 0 and each number is the index
  // of its counter in text_counts_.
  auto [it, inserted] = text_ids_.try_emplace(
      text, static_cast<std::uint32_t>(text_ids_.size()));
  if (inserted)
    text_counts_.push_back(0);
  // Counts each call, so formulas_with_text is right only if a formula asks once.
  ++text_counts_[it->second];
  return it->second;
}

std::uint32_t formula_factory::formulas_with_text(std::uint32_t id) const {
  return text_counts_[id];
}

} // namespace vorn

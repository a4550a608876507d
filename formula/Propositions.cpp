#include "formula/Propositions.hpp"

#include <set>
#include <unordered_set>

namespace vorn {
namespace {

// Walks the formulas with an explicit stack, so that deep nesting needs no
// deep recursion, and each shared subformula once.
std::vector<std::string> propositions_below(std::vector<formula> stack) {
  std::set<std::string> names;
  std::unordered_set<const formula_node*> seen;
  while (!stack.empty()) {
    formula f = stack.back();
    stack.pop_back();
    if (!seen.insert(f.node()).second)
      continue;
    switch (f.get_kind()) {
    case kind::Prop:
      names.insert(f.name());
      break;
    case kind::Neg:
    case kind::Next:
    case kind::Always:
    case kind::Eventually:
      stack.push_back(f.sub());
      break;
    case kind::And:
    case kind::Or:
    case kind::Implies:
    case kind::Until:
      stack.push_back(f.left());
      stack.push_back(f.right());
      break;
    case kind::Top:
      break;
    }
  }
  return {names.begin(), names.end()};
}

} // namespace

std::vector<std::string> propositions_of(formula f) {
  return propositions_below({f});
}

std::vector<std::string> propositions_of(const formula_set& set) {
  return propositions_below(set.elements());
}

} // namespace vorn

#include "solver/Expansion_solver.hpp"

#include <algorithm>

namespace vorn::solver {

namespace {
constexpr int satisfiable = 10;
}

expansion_solver::expansion_solver(const closure& c)
    : closure_(c), sat_(std::make_unique<CaDiCaL::Solver>()) {
  next_variable_ = static_cast<int>(c.propositions) + 1;
  truth_variable_ = next_variable_++;
  node_variable_.assign(c.nodes.size(), 0);
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    node_kind k = c.nodes[i].kind;
    if (k != node_kind::literal && k != node_kind::truth &&
        k != node_kind::falsity)
      node_variable_[i] = next_variable_++;
  }
  std::vector<int> pending_variable(c.eventualities.size());
  for (int& v : pending_variable)
    v = next_variable_++;
  atom_next_.assign(static_cast<std::size_t>(next_variable_), -1);
  atom_pending_.assign(static_cast<std::size_t>(next_variable_), -1);
  for (std::size_t e = 0; e < pending_variable.size(); ++e) {
    atoms_.push_back(pending_variable[e]);
    atom_pending_[static_cast<std::size_t>(pending_variable[e])] =
        static_cast<std::int32_t>(e);
  }

  add_clause({truth_variable_});
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    const node& n = c.nodes[i];
    const int v = node_variable_[i];
    if (v != 0)
      sat_->phase(-v); // expansions hold no more than they must
    switch (n.kind) {
    case node_kind::truth:
    case node_kind::falsity:
    case node_kind::literal:
      break;
    case node_kind::conjunction:
      add_clause({-v, literal(n.first)});
      add_clause({-v, literal(n.second)});
      break;
    case node_kind::disjunction:
      add_clause({-v, literal(n.first), literal(n.second)});
      break;
    case node_kind::next:
    case node_kind::next_dual:
      atoms_.push_back(v);
      atom_next_[static_cast<std::size_t>(v)] = static_cast<std::int32_t>(i);
      break;
    case node_kind::always:
      add_clause({-v, literal(n.first)});
      add_clause({-v, literal(n.unfolding)});
      break;
    case node_kind::until: {
      const int pending = pending_variable[static_cast<std::size_t>(n.eventuality)];
      add_clause({-v, literal(n.second), pending});
      add_clause({-pending, literal(n.first)});
      add_clause({-pending, literal(n.unfolding)});
      break;
    }
    case node_kind::always_dual: {
      const int pending = pending_variable[static_cast<std::size_t>(n.eventuality)];
      add_clause({-v, literal(n.first), pending});
      add_clause({-pending, literal(n.unfolding)});
      break;
    }
    case node_kind::until_dual:
      add_clause({-v, literal(n.second)});
      add_clause({-v, literal(n.first), literal(n.unfolding)});
      break;
    }
  }
  for (int a : atoms_)
    sat_->phase(-a);
  std::sort(atoms_.begin(), atoms_.end());
}

int expansion_solver::literal(std::int32_t id) const {
  const node& n = closure_.nodes[static_cast<std::size_t>(id)];
  switch (n.kind) {
  case node_kind::truth:
    return truth_variable_;
  case node_kind::falsity:
    return -truth_variable_;
  case node_kind::literal: {
    const int v = static_cast<int>(n.proposition) + 1;
    return n.positive ? v : -v;
  }
  default:
    return node_variable_[static_cast<std::size_t>(id)];
  }
}

void expansion_solver::add_clause(std::initializer_list<int> lits) {
  for (int l : lits)
    sat_->add(l);
  sat_->add(0);
}

int expansion_solver::new_activation() { return next_variable_++; }

bool expansion_solver::solve_assuming(
    const std::vector<std::int32_t>& formulas, int activation) {
  for (std::int32_t f : formulas)
    sat_->assume(literal(f));
  if (activation != 0)
    sat_->assume(activation);
  ++calls_;
  return sat_->solve() == satisfiable;
}

std::vector<int> expansion_solver::true_atoms() {
  std::vector<int> result;
  for (int a : atoms_)
    if (sat_->val(a) > 0)
      result.push_back(a);
  return result;
}

std::optional<expansion_solver::found_state>
expansion_solver::find(const std::vector<std::int32_t>& formulas,
                       int activation, no_state& why) {
  if (!solve_assuming(formulas, activation)) {
    why = {};
    why.blocked = activation != 0 && sat_->failed(activation);
    if (!why.blocked)
      for (std::int32_t f : formulas)
        if (sat_->failed(literal(f)))
          why.core.push_back(f);
    return std::nullopt;
  }
  std::vector<int> atoms = true_atoms();
  // Shrink to a subset-minimal atom set: ask for a model whose atoms are a
  // proper subset of the current ones until there is none.
  while (!atoms.empty()) {
    for (int a : atoms_)
      if (!std::binary_search(atoms.begin(), atoms.end(), a))
        sat_->assume(-a);
    for (int a : atoms)
      sat_->constrain(-a);
    sat_->constrain(0);
    if (!solve_assuming(formulas, activation))
      break;
    atoms = true_atoms();
  }
  found_state s;
  s.atoms = atoms;
  for (int a : atoms) {
    const auto v = static_cast<std::size_t>(a);
    if (atom_next_[v] >= 0)
      s.nexts.push_back(atom_next_[v]);
    else
      s.pending.push_back(atom_pending_[v]);
  }
  std::sort(s.nexts.begin(), s.nexts.end());
  std::sort(s.pending.begin(), s.pending.end());
  return s;
}

void expansion_solver::block(int activation, const std::vector<int>& atoms) {
  sat_->add(-activation);
  for (int a : atoms)
    sat_->add(-a);
  sat_->add(0);
}

void expansion_solver::forbid_atoms(const std::vector<int>& atoms) {
  for (int a : atoms)
    sat_->add(-a);
  sat_->add(0);
}

void expansion_solver::forbid_nexts(const std::vector<std::int32_t>& nexts) {
  for (std::int32_t n : nexts)
    sat_->add(-node_variable_[static_cast<std::size_t>(n)]);
  sat_->add(0);
}

} // namespace vorn::solver

#include "solver/Expansion_solver.hpp"

#include "solver/Sorted_numbers.hpp"

#include <algorithm>
#include <bit>

namespace vorn::solver {

namespace {
constexpr int satisfiable = 10;
constexpr int unsatisfiable = 20;
// A smaller core is only worth a quick search: a hard core (a pigeonhole
// problem) is kept as found.
constexpr int core_search_conflicts = 1000;
// The same holds of a smaller state: one that is hard to find is left.
constexpr int smaller_state_conflicts = 1000;
} // namespace

expansion_solver::expansion_solver(const closure& c, const stop_check& stop)
    : closure_(c), stop_(stop), terminator_(stop), forcing_(c) {
  next_variable_ = static_cast<int>(c.propositions) + 1;
  truth_variable_ = next_variable_++;
  node_variable_.assign(c.nodes.size(), 0);
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    node_kind k = c.nodes[i].kind;
    if (k != node_kind::literal && k != node_kind::truth &&
        k != node_kind::falsity)
      node_variable_[i] = next_variable_++;
  }
  pending_variable_.resize(c.eventualities.size());
  for (int& v : pending_variable_) {
    v = next_variable_++;
  }
  for (std::size_t i = 0; i < c.nodes.size(); ++i)
    if (c.nodes[i].kind == node_kind::next ||
        c.nodes[i].kind == node_kind::next_dual)
      atom_variables_.push_back(node_variable_[i]);
  atom_variables_.insert(atom_variables_.end(), pending_variable_.begin(),
                         pending_variable_.end());
  std::sort(atom_variables_.begin(), atom_variables_.end());
  fixed_variables_ = next_variable_;
  visited_.assign(c.nodes.size(), 0);
  node_truth_.assign(c.nodes.size(), 0);
  node_marks_.assign((c.nodes.size() + 63) / 64, 0);
  start_solver();
}

// A solver with the expansion clauses and every fact learnt so far, and no
// activation literal yet.
void expansion_solver::start_solver() {
  sat_ = std::make_unique<CaDiCaL::Solver>();
  sat_->connect_terminator(&terminator_);
  // Every variable starts false: expansions hold no more than they must and
  // postpone no eventuality they can fulfil. Propositions, which in
  // coalition-logic problems often name the choices that bring next-time
  // formulas with them, and positive next-time formulas, which each bring a
  // successor to explore, are kept false whenever the solver is free to
  // choose: a value saved from an earlier prestate would bring successors
  // this one does not need (layered problems explode without it).
  sat_->set("phase", 0);
  // Its profile reads the process clock at every search: most of a search's
  // cost in a decision of many small ones. The solver's own profile of the
  // search as a whole stays on at every level in the version Debian ships,
  // but the wall clock is read without a system call (the process clock
  // asks the kernel for the resource usage); the times are never shown.
  sat_->set("profile", 0);
  sat_->set("realtime", 1);
  next_variable_ = fixed_variables_;
  retired_ = 0;
  add_expansion_clauses();
  for (const std::vector<int>& atoms : in_solver_) {
    for (int a : atoms)
      sat_->add(-a);
    sat_->add(0);
  }
  prefer_false_choices();
}

void expansion_solver::add_expansion_clauses() {
  const closure& c = closure_;
  add_clause({truth_variable_});
  for (std::size_t i = 0; i < c.nodes.size(); ++i) {
    const node& n = c.nodes[i];
    const int v = node_variable_[i];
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
      break;
    case node_kind::always:
      add_clause({-v, literal(n.first)});
      add_clause({-v, literal(n.unfolding)});
      break;
    case node_kind::until: {
      const int pending = pending_variable_[static_cast<std::size_t>(n.eventuality)];
      add_clause({-v, literal(n.second), pending});
      add_clause({-pending, literal(n.first)});
      add_clause({-pending, literal(n.unfolding)});
      break;
    }
    case node_kind::always_dual: {
      const int pending = pending_variable_[static_cast<std::size_t>(n.eventuality)];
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
}

void expansion_solver::prefer_false_choices() {
  for (int v = 1; v <= static_cast<int>(closure_.propositions); ++v)
    sat_->phase(-v);
  for (std::size_t i = 0; i < closure_.nodes.size(); ++i)
    if (closure_.nodes[i].kind == node_kind::next)
      sat_->phase(-node_variable_[i]);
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

// Fixes a used activation literal false, so the solver drops its clauses.
// The variable stays, and the solver walks all its variables in every
// search: once the retired ones outnumber its own variables (and at least
// a thousand searches went by), the solver starts afresh, so a search costs
// what the closure's size makes it cost, not what the searches before did.
// A fresh start adds the learnt facts again.
void expansion_solver::retire(int activation) {
  add_clause({-activation});
  ++retired_;
  constexpr std::size_t fewest_between_starts = 1024;
  if (retired_ > std::max(static_cast<std::size_t>(fixed_variables_),
                          fewest_between_starts))
    start_solver();
}

// A fresh activation literal whose clauses rule out every superset of the
// atom sets; 0 when one search with nothing to block is asked for.
int expansion_solver::block_for_one_search(
    const std::vector<const std::vector<int>*>& found, std::size_t wanted) {
  if (found.empty() && wanted <= 1)
    return 0;
  const int activation = next_variable_++;
  for (const std::vector<int>* atoms : found)
    block(activation, *atoms);
  return activation;
}

// With activation 9 and atoms 5 and 7 the clause is (-9 -5 -7): under 9, the two can no longer
// hold together. With no atoms it is just (-9), and the prestate has no further state.
void expansion_solver::block(int activation, const std::vector<int>& atoms) {
  sat_->add(-activation);
  for (int a : atoms)
    sat_->add(-a);
  sat_->add(0);
}

int expansion_solver::solve() {
  stop_.poll();
  int answer = sat_->solve();
  if (answer == 0)
    stop_.check(); // else a limit of the caller's cut the search short
  return answer;
}

// Assumptions last for one solve only, so one prestate's formulas leave no trace in the search for
// the next.
bool expansion_solver::solve_assuming(
    const std::vector<std::int32_t>& formulas, int activation) {
  for (std::int32_t f : formulas)
    sat_->assume(literal(f));
  if (activation != 0)
    sat_->assume(activation);
  ++calls_;
  return solve() == satisfiable;
}

bool expansion_solver::holds(std::int32_t node) {
  return sat_->val(literal(node)) > 0;
}

// A walk down a deep nesting meets thousands of next-time nodes, in no
// order that a sort is quick on (nearly falling): many are marked in a bit
// set over the nodes and read back in order, at a word per 64 nodes, which
// is less than the SAT search that found them spends on every variable.
void expansion_solver::sort_nodes(std::vector<std::int32_t>& nodes) {
  constexpr std::size_t bits = 64;
  if (nodes.size() * bits < node_marks_.size() * 8) {
    sort_distinct(nodes);
    return;
  }
  for (std::int32_t n : nodes) {
    const auto at = static_cast<std::size_t>(n);
    node_marks_[at / bits] |= std::uint64_t{1} << (at % bits);
  }
  nodes.clear();
  for (std::size_t w = 0; w < node_marks_.size(); ++w)
    for (std::uint64_t& word = node_marks_[w]; word != 0; word &= word - 1)
      nodes.push_back(
          static_cast<std::int32_t>(w * bits + std::countr_zero(word)));
}

// Whether the node is true in the current model by its parts: the variable
// of a conjunction or a disjunction only implies its parts, so it may be
// false where they hold, and a walk that trusted it would take a branch
// with atoms beside one that holds without them.
bool expansion_solver::true_by_parts(std::int32_t id) {
  signed char& known = node_truth_[static_cast<std::size_t>(id)];
  if (known != 0)
    return known > 0;
  const node& n = closure_.nodes[static_cast<std::size_t>(id)];
  bool value = false;
  switch (n.kind) {
  case node_kind::conjunction:
    value = true_by_parts(n.first) && true_by_parts(n.second);
    break;
  case node_kind::disjunction:
    value = true_by_parts(n.first) || true_by_parts(n.second);
    break;
  default:
    value = holds(id);
  }
  known = value ? 1 : -1;
  truth_known_.push_back(id);
  return value;
}

// The atoms that the formulas need in the current model: a walk down from
// them that follows, at each choice, a branch true in the model by its
// parts, and fulfils an eventuality whose goal holds.
expansion_solver::found_state
expansion_solver::needed_atoms(const std::vector<std::int32_t>& formulas) {
  found_state s;
  std::vector<std::int32_t> todo(formulas.rbegin(), formulas.rend());
  std::vector<std::int32_t> seen;
  auto visit = [&](std::int32_t n) {
    if (!visited_[static_cast<std::size_t>(n)]) {
      visited_[static_cast<std::size_t>(n)] = 1;
      seen.push_back(n);
      todo.push_back(n);
    }
  };
  auto take_next = [&](std::int32_t n) {
    if (!visited_[static_cast<std::size_t>(n)]) {
      visited_[static_cast<std::size_t>(n)] = 1;
      seen.push_back(n);
      s.nexts.push_back(n);
    }
  };
  for (std::int32_t f : formulas)
    visited_[static_cast<std::size_t>(f)] = 1;
  seen.assign(formulas.begin(), formulas.end());
  walk_chose_ = false;
  while (!todo.empty()) {
    const std::int32_t id = todo.back();
    todo.pop_back();
    const node& n = closure_.nodes[static_cast<std::size_t>(id)];
    switch (n.kind) {
    case node_kind::truth:
    case node_kind::falsity:
    case node_kind::literal:
      break;
    case node_kind::conjunction:
      visit(n.first);
      visit(n.second);
      break;
    case node_kind::disjunction:
      // A disjunct needed elsewhere serves here too (what is visited holds).
      if (visited_[static_cast<std::size_t>(n.first)] ||
          visited_[static_cast<std::size_t>(n.second)])
        break;
      walk_chose_ = true;
      visit(true_by_parts(n.first) ? n.first : n.second);
      break;
    case node_kind::next:
    case node_kind::next_dual:
      visited_[static_cast<std::size_t>(id)] = 1;
      s.nexts.push_back(id);
      break;
    case node_kind::always:
      visit(n.first);
      take_next(n.unfolding);
      break;
    case node_kind::until:
      walk_chose_ = true;
      if (true_by_parts(n.second)) {
        visit(n.second);
      } else {
        visit(n.first);
        take_next(n.unfolding);
        s.pending.push_back(n.eventuality);
      }
      break;
    case node_kind::always_dual:
      walk_chose_ = true;
      if (true_by_parts(n.first)) {
        visit(n.first);
      } else {
        take_next(n.unfolding);
        s.pending.push_back(n.eventuality);
      }
      break;
    case node_kind::until_dual:
      visit(n.second);
      walk_chose_ = true;
      if (true_by_parts(n.first))
        visit(n.first);
      else
        take_next(n.unfolding);
      break;
    }
  }
  for (std::int32_t n : seen)
    visited_[static_cast<std::size_t>(n)] = 0;
  for (std::int32_t n : truth_known_)
    node_truth_[static_cast<std::size_t>(n)] = 0;
  truth_known_.clear();
  sort_nodes(s.nexts);
  sort_distinct(s.pending);
  s.atoms = atoms_of(s.nexts, s.pending);
  return s;
}

// The one smallest state of formulas that leave no choice, when no fact
// learnt forbids it (else the search finds what is left, and meets the fact).
std::optional<expansion_solver::found_state>
expansion_solver::decided_state(const std::vector<std::int32_t>& formulas) {
  stop_.poll(); // in place of the search's, for a decision without one
  forced_atoms forced = forcing_.of(formulas);
  ++decided_tries_;
  if (!forced.decided)
    return std::nullopt;
  ++decided_found_;
  found_state s;
  s.nexts = std::move(forced.nexts);
  s.pending = std::move(forced.pending);
  s.atoms = atoms_of(s.nexts, s.pending);
  if (learnt_.within(s.atoms))
    return std::nullopt;
  s.literals = std::move(forced.literals);
  return s;
}

bool expansion_solver::worth_deciding() const {
  constexpr std::size_t first_tries = 64, least_share = 8;
  return decided_tries_ < first_tries ||
         decided_found_ * least_share >= decided_tries_;
}

std::vector<int>
expansion_solver::atoms_of(const std::vector<std::int32_t>& nexts,
                           const std::vector<std::int32_t>& pending) const {
  std::vector<int> atoms;
  atoms.reserve(nexts.size() + pending.size());
  for (std::int32_t n : nexts)
    atoms.push_back(node_variable_[static_cast<std::size_t>(n)]);
  for (std::int32_t e : pending)
    atoms.push_back(pending_variable_[static_cast<std::size_t>(e)]);
  sort_distinct(atoms);
  return atoms;
}

// Whether to search for a smaller state (see the header): only for one
// that postpones an eventuality, and not when every state of the formulas
// holds all its atoms (surely so when the walk that found it had no
// choice).
bool expansion_solver::worth_shrinking(
    const std::vector<std::int32_t>& formulas, const found_state& s) {
  if (s.pending.empty() || !walk_chose_)
    return false;
  const forced_atoms forced = forcing_.of(formulas);
  return forced.nexts != s.nexts || forced.pending != s.pending;
}

// A state whose atoms are a minimal subset of best's: asks for a state with
// a proper subset of the atoms until there is none (or a search is cut
// short).
expansion_solver::found_state
expansion_solver::minimal_state(const std::vector<std::int32_t>& formulas,
                                 int activation, found_state best) {
  while (!best.atoms.empty()) {
    for (int v : atom_variables_)
      if (!std::binary_search(best.atoms.begin(), best.atoms.end(), v))
        sat_->assume(-v);
    for (int a : best.atoms)
      sat_->constrain(-a);
    sat_->constrain(0);
    sat_->limit("conflicts", smaller_state_conflicts);
    if (!solve_assuming(formulas, activation))
      break;
    best = needed_atoms(formulas);
  }
  return best;
}

// Drops formulas from an unsatisfiable core while it stays one: smaller
// cores make stronger learnt clauses.
std::vector<std::int32_t>
expansion_solver::smaller_core(std::vector<std::int32_t> core) {
  // The index stays put after a successful drop, because another formula has moved into its place.
  // From {a, b, c}, testing {b, c} may fail on c alone; the core is then {c} and the loop ends.
  for (std::size_t i = 0; i < core.size() && core.size() > 1;) {
    std::vector<std::int32_t> without = core;
    without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::int32_t f : without)
      sat_->assume(literal(f));
    sat_->limit("conflicts", core_search_conflicts);
    ++calls_;
    // An answer of 0, when the conflict limit is reached, counts like a satisfiable one: the
    // formula stays, so the result is still a core.
    if (solve() != unsatisfiable) {
      ++i;
      continue;
    }
    std::vector<std::int32_t> kept;
    for (std::int32_t f : without)
      if (sat_->failed(literal(f)))
        kept.push_back(f);
    core = std::move(kept);
  }
  return core;
}

std::vector<expansion_solver::found_state>
expansion_solver::find(const std::vector<std::int32_t>& formulas,
                       const std::vector<const std::vector<int>*>& found,
                       const std::vector<const std::vector<int>*>& dead,
                       std::size_t wanted, no_state& why,
                       const std::function<bool(const std::vector<int>&)>& known) {
  const bool had_states = !found.empty() || !dead.empty();
  if (!had_states && wanted == 1 && worth_deciding())
    if (std::optional<found_state> only = decided_state(formulas))
      return {std::move(*only)};
  std::vector<const std::vector<int>*> blocked = found;
  for (const std::vector<int>* atoms : dead)
    if (!forbidden(*atoms))
      blocked.push_back(atoms); // a fact always covers it; blocked if not
  const int activation = block_for_one_search(blocked, wanted);
  std::vector<found_state> states;
  bool exhausted = false;
  while (states.size() < wanted) {
    if (!solve_assuming(formulas, activation)) {
      exhausted = true;
      break;
    }
    states.push_back(needed_atoms(formulas));
    if (!known(states.back().atoms) && worth_shrinking(formulas, states.back()))
      states.back() =
          minimal_state(formulas, activation, std::move(states.back()));
    if (forbidden(states.back().atoms)) {
      states.pop_back();
      continue;
    }
    if (states.size() < wanted)
      block(activation, states.back().atoms);
  }
  if (exhausted) {
    why = {};
    why.blocked = activation != 0 && sat_->failed(activation);
    if (!why.blocked)
      for (std::int32_t f : formulas)
        if (sat_->failed(literal(f)))
          why.core.push_back(f);
  }
  if (activation != 0)
    retire(activation);
  if (exhausted && !why.blocked) {
    // A prestate that had states has none left because facts learnt since
    // rule them out: its core is as good as those facts, and shrinking it
    // would cost a search per formula for every state that dies.
    if (!had_states && states.empty())
      why.core = smaller_core(std::move(why.core));
    std::sort(why.core.begin(), why.core.end());
  }
  return states;
}

std::optional<std::vector<std::uint32_t>>
expansion_solver::true_propositions(const std::vector<std::int32_t>& formulas,
                                    const std::vector<int>& atoms) {
  forced_atoms forced = forcing_.of(formulas);
  if (forced.decided) {
    const std::vector<int> needed = atoms_of(forced.nexts, forced.pending);
    if (std::includes(atoms.begin(), atoms.end(), needed.begin(),
                      needed.end())) {
      std::vector<std::uint32_t> out;
      for (std::int32_t l : forced.literals)
        if (l > 0)
          out.push_back(static_cast<std::uint32_t>(l - 1));
      return out;
    }
  }
  for (std::int32_t f : formulas)
    sat_->assume(literal(f));
  auto assume_absent = [&](int variable) {
    if (!std::binary_search(atoms.begin(), atoms.end(), variable))
      sat_->assume(-variable);
  };
  for (std::size_t i = 0; i < closure_.nodes.size(); ++i)
    if (closure_.nodes[i].kind == node_kind::next ||
        closure_.nodes[i].kind == node_kind::next_dual)
      assume_absent(node_variable_[i]);
  for (int v : pending_variable_)
    assume_absent(v);
  ++calls_;
  if (solve() != satisfiable)
    return std::nullopt;
  std::vector<std::uint32_t> out;
  for (std::uint32_t p = 0; p < closure_.propositions; ++p)
    if (sat_->val(static_cast<int>(p) + 1) > 0)
      out.push_back(p);
  return out;
}

void expansion_solver::learn(std::vector<int> atoms) {
  sort_distinct(atoms);
  learnt_.add(atoms);
}

// Whether the atoms hold all atoms of a fact learnt: the fact then goes to
// the solver (once), so no later search finds such a state.
bool expansion_solver::forbidden(const std::vector<int>& atoms) {
  std::optional<forbidden_sets::taken_set> met = learnt_.take_within(atoms);
  if (!met)
    return false;
  if (met->taken_before)
    return true;
  for (int a : met->atoms)
    sat_->add(-a);
  sat_->add(0);
  in_solver_.push_back(std::move(met->atoms));
  return true;
}

void expansion_solver::forbid_atoms(const std::vector<int>& atoms) {
  learn(atoms);
}

void expansion_solver::forbid_nexts(const std::vector<std::int32_t>& nexts) {
  std::vector<int> atoms;
  for (std::int32_t n : nexts)
    atoms.push_back(node_variable_[static_cast<std::size_t>(n)]);
  learn(std::move(atoms));
}

} // namespace vorn::solver

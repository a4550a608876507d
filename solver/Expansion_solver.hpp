#pragma once
// Finds the states of a prestate with an incremental SAT solver.
//
// A state is an expansion of a formula set: every formula of the set holds,
// a conjunction holds with both parts, a disjunction with one, a fixpoint
// with its one-step unfolding, and next-time formulas are atoms. What a
// state brings to the tableau is only its atoms: the next-time formulas it
// holds (its successor obligations) and the eventualities it postpones
// ("pending": it holds an until without its goal, or a negated always
// without the negated body). A state with fewer atoms is never worse, so
// a state is read off the SAT model by walking down from the prestate's
// formulas and keeping only what they need (a goal that holds fulfils its
// eventuality at once), and each prestate blocks the supersets of the states
// it has already returned. Any state may be returned: a superset of it is
// never better, so blocking supersets loses nothing.
//
// Formulas that leave no choice (see Forced_atoms) have one smallest state,
// read off them without a search; their propositions for a model, too. The
// walk that tells costs a fifth of the search in problems where hardly any
// set leaves no choice (random CL problems), so a decision stops trying it
// once it has paid off less than once in eight first searches.
//
// A state that postpones an eventuality is made minimal, though: further
// quick searches ask for a state with a proper subset of its atoms until
// there is none (skipped when its atoms follow from the formulas without a
// choice, see Forced_atoms). Such a state dies when an eventuality cannot be
// realised, and that death is learnt as its whole atom set, for every state
// that holds all of it: only a minimal state's death reaches every state it
// is part of. A state that postpones an eventuality it could fulfil (the
// solver set the goal's proposition false) died alone, and the states like
// it, which postpone other such eventualities, were explored one by one:
// the CTL family afeg explored thousands of them for a few minimal ones.
// A state that postpones nothing is left as found: it cannot die of an
// eventuality of its own, and shrinking every state costs hard searches in
// propositional problems (random CL problems took 2.7 times as long).
//
// One solver serves every prestate of a decision: the expansion clauses are
// added once, each search assumes its prestate's formulas, and facts learnt
// anywhere (a combination of next-time formulas that cannot hold together,
// a state that cannot survive) are added for all prestates at once.
//
// The states a prestate already has are blocked for one search only: its
// blocking clauses hang on an activation literal of that search, which is
// fixed false afterwards, so the solver drops them. A literal kept per
// prestate would stay free in every later search, and each search would
// assign them all: a cost that grows with the explored graph in every call.
// Retired literals, too, cost a little in every search until the solver
// starts afresh with the expansion clauses and the facts learnt.
//
// A fact learnt from a dead state goes to the solver only when a state found
// later holds all its atoms (the state is then dropped and the search asked
// again). Most such facts are never met again: on a counter that dies at its
// last value every state forbids its own atoms, and a solver holding them
// all would look at each of them in every search, and add them all again at
// every fresh start.

#include "control/Stop_check.hpp"
#include "solver/Closure.hpp"
#include "solver/Forbidden_sets.hpp"
#include "solver/Forced_atoms.hpp"

#include <cadical.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn::solver {

class expansion_solver {
public:
  // Every SAT call polls stop, and CaDiCaL asks it during a long search;
  // a call that it stops throws Decision_stopped.
  expansion_solver(const closure& c, const stop_check& stop);

  struct found_state {
    std::vector<int> atoms;                // sorted atom variables
    std::vector<std::int32_t> nexts;       // their next-time nodes
    std::vector<std::int32_t> pending;     // their eventualities
    // When the formulas leave no choice: the literals that make them hold
    // beside any of their states (see forced_atoms).
    std::optional<std::vector<std::int32_t>> literals;
  };

  // Why a prestate has no (further) state.
  struct no_state {
    bool blocked = false;           // the blocking clauses played a part
    std::vector<std::int32_t> core; // else: formulas without any state
  };

  // Up to `wanted` states of `formulas` (minimal when they postpone an
  // eventuality), none holding all atoms of an earlier one or of any of the
  // `found` atom sets (the prestate's states so far); when there are fewer,
  // `why` says why there are no more.
  // The prestate's dead states (`dead`) are ruled out by the facts their
  // deaths taught, which go to the solver now, so that a prestate left
  // without states names the formulas that have none (a core) instead of
  // its blocked states.
  // A state whose atoms `known` says the search has met already is left as
  // found, not made minimal: the search has it anyway, and a smaller one
  // is still there to be found.
  std::vector<found_state>
  find(const std::vector<std::int32_t>& formulas,
       const std::vector<const std::vector<int>*>& found,
       const std::vector<const std::vector<int>*>& dead, std::size_t wanted,
       no_state& why,
       const std::function<bool(const std::vector<int>&)>& known);

  // The propositions (closure numbers) true in an assignment that satisfies
  // `formulas` with no atom beyond `atoms`; none when there is no such
  // assignment.
  std::optional<std::vector<std::uint32_t>>
  true_propositions(const std::vector<std::int32_t>& formulas,
                    const std::vector<int>& atoms);

  // No state of any prestate holds all these atoms / next-time nodes.
  void forbid_atoms(const std::vector<int>& atoms);
  void forbid_nexts(const std::vector<std::int32_t>& nexts);

  std::size_t calls() const { return calls_; }

private:
  int literal(std::int32_t node) const;
  void prefer_false_choices();
  bool holds(std::int32_t node);
  bool true_by_parts(std::int32_t node);
  found_state needed_atoms(const std::vector<std::int32_t>& formulas);
  bool worth_deciding() const;
  std::optional<found_state>
  decided_state(const std::vector<std::int32_t>& formulas);
  std::vector<int> atoms_of(const std::vector<std::int32_t>& nexts,
                            const std::vector<std::int32_t>& pending) const;
  bool worth_shrinking(const std::vector<std::int32_t>& formulas,
                       const found_state& s);
  found_state minimal_state(const std::vector<std::int32_t>& formulas,
                             int activation, found_state best);
  void sort_nodes(std::vector<std::int32_t>& nodes);
  std::vector<std::int32_t> smaller_core(std::vector<std::int32_t> core);
  void start_solver();
  void add_expansion_clauses();
  void learn(std::vector<int> atoms);
  bool forbidden(const std::vector<int>& atoms);
  void retire(int activation);
  int block_for_one_search(const std::vector<const std::vector<int>*>& found,
                           std::size_t wanted);
  void block(int activation, const std::vector<int>& atoms);
  bool solve_assuming(const std::vector<std::int32_t>& formulas,
                      int activation);
  void add_clause(std::initializer_list<int> lits);
  // CaDiCaL's answer: 10 satisfiable, 20 unsatisfiable, 0 for a search cut
  // short by a limit.
  int solve();

  // Asked by CaDiCaL between its steps whether to give up.
  class stop_terminator final : public CaDiCaL::Terminator {
  public:
    explicit stop_terminator(const stop_check& stop) : stop_(stop) {}
    bool terminate() override { return stop_.requested(); }

  private:
    const stop_check& stop_;
  };

  const closure& closure_;
  const stop_check& stop_;
  stop_terminator terminator_;
  // After the terminator: the solver holds a pointer to it.
  std::unique_ptr<CaDiCaL::Solver> sat_;
  std::vector<int> node_variable_;        // 0 for literal nodes
  int truth_variable_ = 0;
  std::vector<int> pending_variable_;     // per eventuality
  std::vector<int> atom_variables_;       // next-time and pending, sorted
  atom_forcing forcing_;
  std::vector<char> visited_;             // per node, during a walk
  std::vector<signed char> node_truth_;   // per node, during a walk
  std::vector<std::int32_t> truth_known_; // the nodes it has a value for
  bool walk_chose_ = false;               // the last walk met a choice
  std::vector<std::uint64_t> node_marks_; // a bit per node, while sorting
  int next_variable_ = 0;
  int fixed_variables_ = 0;               // all but activation literals
  std::size_t retired_ = 0;               // activation literals used
  // Facts learnt for all prestates (atom sets that no state holds all of);
  // those a found state has met are in the solver, and a fresh solver
  // starts with them.
  forbidden_sets learnt_;
  std::vector<std::vector<int>> in_solver_;
  std::size_t calls_ = 0;
  std::size_t decided_tries_ = 0, decided_found_ = 0;
};

} // namespace vorn::solver

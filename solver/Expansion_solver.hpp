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
// One solver serves every prestate of a decision: the expansion clauses are
// added once, each prestate assumes its formulas and an activation literal
// that switches its blocking clauses on, and facts learnt anywhere (a
// combination of next-time formulas that cannot hold together, a state that
// cannot survive) are added for all prestates at once.

#include "control/Stop_check.hpp"
#include "solver/Closure.hpp"

#include <cadical.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vorn::solver {

class expansion_solver {
public:
  // Every SAT call polls stop, and CaDiCaL asks it during a long search;
  // a call that it stops throws Decision_stopped.
  expansion_solver(const closure& c, const stop_check& stop);

  // A new activation literal for one prestate's blocking clauses.
  int new_activation();

  struct found_state {
    std::vector<int> atoms;                // sorted atom variables
    std::vector<std::int32_t> nexts;       // their next-time nodes
    std::vector<std::int32_t> pending;     // their eventualities
  };

  // Why a prestate has no (further) state.
  struct no_state {
    bool blocked = false;           // the blocking clauses played a part
    std::vector<std::int32_t> core; // else: formulas without any state
  };

  // A state of `formulas`, with only the atoms they need, that is not a
  // superset of a state blocked under `activation` (0: nothing blocked
  // yet); `why` is filled when there is none.
  std::optional<found_state> find(const std::vector<std::int32_t>& formulas,
                                  int activation, no_state& why);

  // The propositions (closure numbers) true in an assignment that satisfies
  // `formulas` with no atom beyond `atoms`; none when there is no such
  // assignment.
  std::optional<std::vector<std::uint32_t>>
  true_propositions(const std::vector<std::int32_t>& formulas,
                    const std::vector<int>& atoms);

  // No further state of the prestate with `activation` holds all `atoms`.
  void block(int activation, const std::vector<int>& atoms);
  // No state of any prestate holds all these atoms / next-time nodes.
  void forbid_atoms(const std::vector<int>& atoms);
  void forbid_nexts(const std::vector<std::int32_t>& nexts);

  std::size_t calls() const { return calls_; }

private:
  int literal(std::int32_t node) const;
  void prefer_false_choices();
  bool holds(std::int32_t node);
  found_state needed_atoms(const std::vector<std::int32_t>& formulas);
  std::vector<std::int32_t> smaller_core(std::vector<std::int32_t> core);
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
  std::vector<char> visited_;             // per node, during a walk
  int next_variable_ = 0;
  std::size_t calls_ = 0;
};

} // namespace vorn::solver

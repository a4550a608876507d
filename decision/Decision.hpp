#pragma once
// The decision of a formula set, read top to bottom in one place: the
// construction of the pre-tableau, prestate elimination, state elimination
// and the verdict. The decision owns the store of its run, which owns every
// table of the run and keeps its formulas alive, and hands it over,
// finished, in its result.

#include "control/Stop_check.hpp"
#include "elimination/Removal.hpp"
#include "formula/Formula_factory.hpp"
#include "tableau/Store.hpp"

#include <memory>
#include <vector>

namespace vorn::decision {

enum class phase { construction, prestate_elimination };

// Told when a phase of the decision ends, while the decision goes on (the
// program prints the processor time at that moment).
class phase_listener {
public:
  virtual void phase_ended(phase p) = 0;

protected:
  ~phase_listener() = default;
};

// The trace of elimination: every vertex removed, in the order of removal,
// with the phase and the round that removed it.
enum class elimination_phase { prestate_elimination, state_elimination };

struct traced_removal {
  elimination::removal what;
  elimination_phase phase = elimination_phase::prestate_elimination;
  // Prestate elimination has one round; state elimination counts its rounds
  // of E3 then E2 from 1.
  std::size_t round = 1;
};

// Told of each removal just before it takes effect (the graph is the one the
// rule judged).
class trace_listener {
public:
  virtual void removing(const store& run, const traced_removal& r) = 0;

protected:
  ~trace_listener() = default;
};

// Keeps the whole trace.
class trace_recorder final : public trace_listener {
public:
  void removing(const store&, const traced_removal& r) override {
    removals.push_back(r);
  }
  std::vector<traced_removal> removals;
};

struct result {
  bool satisfiable = false;
  // The initial prestate P0.
  vertex_id initial = 0;
  // The pre-tableau and the tableau as the decision left them.
  std::unique_ptr<const store> run;
};

// Decides the input, whose formulas the factory made; the result's store
// keeps the factory alive. The decision polls stop often and ends by
// Decision_stopped when it says so. A trace listener is told of every
// removal; recording costs nothing when there is none.
result decide(std::shared_ptr<formula_factory> formulas,
              const formula_set& input, phase_listener& listener,
              stop_check stop = {}, trace_listener* trace = nullptr);
// The same, telling nobody of its phases.
result decide(std::shared_ptr<formula_factory> formulas,
              const formula_set& input);

// The steps of the decision, for those who take them one by one.

// Alternates the two growth steps until one creates nothing.
void construct_pretableau(store& run, std::vector<vertex_id> prestates,
                          const agent_set& run_agents);
// Is some vertex of the list still in the tableau?
bool is_open(const store& run, const std::vector<vertex_id>& states);
// Applies rules E3 and E2 until a round removes nothing.
void eliminate_states(store& run, trace_listener* trace = nullptr);

} // namespace vorn::decision

#pragma once
// A check of the elimination trace against the graphs, for tests and fuzz
// targets: each recorded reason is checked again on the graph the rule
// judged, and at the end the removed vertices must be exactly the vertices
// of the pre-tableau that the tableau lacks, each told once, phase by phase
// and round by round.

#include "decision/Decision.hpp"

#include <string>
#include <vector>

namespace vorn::decision {

class trace_checker final : public trace_listener {
public:
  void removing(const store& run, const traced_removal& r) override;
  // After the decision: the removed vertices against both graphs.
  void check_removed_set(const store& run);

  std::vector<traced_removal> removals;
  // What does not hold, one sentence each, naming the vertex.
  std::vector<std::string> problems;
};

// Why the removal's reason does not hold on the graph as it is now, or ""
// when it holds.
std::string recheck_reason(const store& run, const elimination::removal& r);

} // namespace vorn::decision

#pragma once
// Deciding each formula of a batch in its own child process: a runaway
// formula is killed at its timeout, and one that crashes or exhausts its
// memory ends only its own process. The child sends its record back over a
// pipe in its JSON form; the parent hands the outcomes over in input order.

#include "formats/Decision_record.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

enum class ending {
  reported,  // the child sent its report
  timed_out, // killed at its deadline
  failed     // no report: the child died, or could not be started
};

struct job_outcome {
  ending how = ending::failed;
  decision_record report;  // when reported
  std::string failure;  // when failed: what happened, e.g. "killed by signal 9"
  // When timed out or failed: the last interim report the child sent first,
  // if any.
  std::optional<decision_record> interim;
};

// Sends an interim report from the child: what the job found so far, kept by
// the parent should the job then run out of time or die.
using interim_sender = std::function<void(const decision_record&)>;

struct pool_limits {
  double timeout_seconds = 0; // 0: none
  unsigned jobs = 1;
  std::size_t memory_mb = 0;  // address-space limit of a child; 0: none
};

struct pool_callbacks {
  // Runs in the child for job i.
  std::function<decision_record(std::size_t i, const interim_sender& send)> work;
  // Runs in the parent, for i = 0, 1, ... in order.
  std::function<void(std::size_t i, const job_outcome&)> done;
  // Runs in the parent after each job ends (any order).
  std::function<void(std::size_t finished, std::size_t running)> progress;
};

// Runs jobs 0 to count - 1, at most limits.jobs at once.
void run_in_children(std::size_t count, const pool_limits& limits,
                     const pool_callbacks& callbacks);

// The failure text for a child's wait status, e.g. "the decision crashed
// (signal 11, Segmentation fault)".
std::string describe_death(int wait_status);

} // namespace vorn::tools

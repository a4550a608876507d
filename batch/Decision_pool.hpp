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

namespace vorn::batch {

enum class ending {
  reported,  // the child sent its report
  timed_out, // killed at its deadline
  failed     // no report: the child died, or could not be started
};

struct job_outcome {
  ending how = ending::failed;
  formats::decision_record report;  // when reported
  std::string failure;  // when failed: what happened, e.g. "killed by signal 9"
  // When timed out or failed: the last interim report the child sent first,
  // if any.
  std::optional<formats::decision_record> interim;
};

// Sends an interim report from the child: what the job found so far, kept by
// the parent should the job then run out of time or die.
using interim_sender = std::function<void(const formats::decision_record&)>;

struct pool_limits {
  double timeout_seconds = 0; // 0: none
  unsigned jobs = 1;
  // A child's memory budget (its decision's, embed::decide_options); its
  // address space is limited to 1 GiB more, a last guard. 0: none.
  std::size_t memory_mb = 0;
};

struct pool_callbacks {
  // Runs in the child for job i.
  std::function<formats::decision_record(std::size_t i, const interim_sender& send)> work;
  // Runs in the parent, for i = 0, 1, ... in order.
  std::function<void(std::size_t i, const job_outcome&)> done;
  // Runs in the parent after each job ends (any order).
  std::function<void(std::size_t finished, std::size_t running)> progress;
};

// Where jobs come from when their number is known only at the end (a batch
// read as it arrives).
struct job_feed {
  enum class state {
    ready,   // the next job is known
    waiting, // it waits for input: wait until wait_fd() is readable
    none     // no more jobs
  };
  // Makes the next job known if it can without waiting for input.
  std::function<state()> advance;
  // The descriptor a waiting feed waits for; -1: call advance again.
  std::function<int()> wait_fd;
};

// Runs jobs 0 to count - 1, at most limits.jobs at once.
void run_in_children(std::size_t count, const pool_limits& limits,
                     const pool_callbacks& callbacks);
// Runs the jobs of a feed, 0, 1, ..., as they become known, at most
// limits.jobs at once; waiting for input holds back no outcome.
void run_in_children(const job_feed& feed, const pool_limits& limits,
                     const pool_callbacks& callbacks);

// The failure text for a child's wait status, e.g. "the decision crashed
// (signal 11, Segmentation fault)".
std::string describe_death(int wait_status);

} // namespace vorn::batch

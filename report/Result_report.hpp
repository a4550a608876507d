#pragma once
// The lines the program writes about one decision: the phase lines with
// their times, the counts of both graphs, the verdict, and in verbatim mode
// the listings of both graphs.

#include "decision/Decision.hpp"

#include <ostream>
#include <string_view>

namespace vorn::report {

// Writes text as one flushed line.
void print_line(std::ostream& out, std::string_view text);

// Writes text, then the processor time elapsed since start_time, as one
// flushed line.
void print_timed_line(std::ostream& out, std::string_view text,
                      double start_time);

// Writes the line of each phase of a decision as the phase ends.
class phase_lines final : public decision::phase_listener {
public:
  phase_lines(std::ostream& out, double start_time)
      : out_(out), start_time_(start_time) {}
  void phase_ended(decision::phase p) override;

private:
  std::ostream& out_;
  double start_time_;
};

// The report of one decision.
void print_report(std::ostream& out, const decision::result& decided,
                  double start_time, bool verbatim);

} // namespace vorn::report

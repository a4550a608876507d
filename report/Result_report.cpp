/*
 * Writes the progress lines and the closing report of a decision. Times are differences of
 * processor_time(), so start_time must be an earlier reading of that same clock. Each line is
 * flushed as it is written, which lets a reader follow a long run.
 */
#include "report/Result_report.hpp"

#include "report/Clock.hpp"
#include "report/Graph_listing.hpp"

#include <string>
#include <utility>

namespace vorn::report {

void print_line(std::ostream& out, std::string_view text) {
  out << text << '\n';
  out.flush();
}

void print_timed_line(std::ostream& out, std::string_view text,
                      double start_time) {
  // The time is taken before the line is written, so the cost of writing it is left out.
  double elapsed = processor_time() - start_time;
  out << text << format_time(elapsed) << '\n';
  out.flush();
}

void phase_lines::phase_ended(decision::phase p) {
  print_timed_line(out_,
                   p == decision::phase::construction
                       ? "End of construction phase"
                       : "End of prestate elimination: ",
                   start_time_);
}

void print_report(std::ostream& out, const decision::result& decided,
                  double start_time, bool verbatim) {
  const store& run = *decided.run;
  print_timed_line(out, "End of Elimination Phase: ", start_time);
  // Both graphs hold ids of vertices recorded in run, so one lookup serves for either. The
  // conditional picks which counter to increase: P0, S1 and S2 give the pair 1, 2, prestates
  // first.
  auto counts = [&](const tableau_graph& g) {
    std::size_t pre = 0, other = 0;
    g.for_each_vertex([&](vertex_id v) {
      (run.vertex_of(v).is_prestate() ? pre : other) += 1;
    });
    return std::pair{pre, other};
  };
  auto [pre_prestates, pre_states] = counts(run.pretableau);
  print_line(out, "nb_prestate pre-tableau: " + std::to_string(pre_prestates) +
                      "\nnb_state pre-tableau:" + std::to_string(pre_states));
  auto [prestates, states] = counts(run.tableau);
  print_line(out, "nb_prestate tableau: " + std::to_string(prestates) +
                      "\nnb_state tableau:" + std::to_string(states));
  print_line(out, "");
  print_line(out, "*");
  print_line(out, std::string("* The formula is ") +
                      (decided.satisfiable ? "satisfiable" : "unsatisfiable") +
                      ".");
  print_line(out, "*");
  print_line(out, "");
  // The graphs come last and only on request, after the verdict, since their listings grow with
  // the number of vertices and edges.
  if (verbatim) {
    for (const char* line : {"*", "* Pre-tableau ", "**************", ""})
      print_line(out, line);
    print_graph(out, run, run.pretableau, "line");
    for (const char* line : {"*", "* Tableau ", "**********", ""})
      print_line(out, line);
    print_graph(out, run, run.tableau, "line");
  }
}

} // namespace vorn::report

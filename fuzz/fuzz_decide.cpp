// Fuzz target for the whole decision: `vorn -o -f TEXT`, through the
// program's own entry with string streams.
//
// Properties, for any text of at most max_text bytes:
// - the run returns status 0 and writes nothing to standard error;
// - the output is the banner followed either by exactly one of the three
//   error lines (the one that matches how the text fails to parse), or by the
//   two timing lines, the report (four count lines, the framed verdict) and
//   the closing timing line;
// - a second run of the same text, with "-v", gives the same verdict and the
//   same four count lines, and its two listings have two lines per counted
//   vertex, "P0" first with the input set;
// - a text without coalitions is satisfiable exactly when its truth table has
//   a row that makes every formula true;
// - the elimination trace of its decision holds: each reason checked again
//   on the graph the rule judged, the removed vertices exactly those of the
//   pre-tableau that the tableau lacks, and the same verdict as the run.

#include "big_stack.hpp"
#include "decision/Decision.hpp"
#include "tests/support/Trace_check.hpp"
#include "driver/Vorn.hpp"
#include "formula/Formula.hpp"
#include "formula/Lexer_formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vorn;

// Longer texts are not tried: each run must stay short.
constexpr std::size_t max_text = 64;

const std::string lexing_error =
    "Error : a problem has occurred during lexing. Please check your formula.";
const std::string parsing_error =
    "Error : a problem has occurred during parsing. Please check your formula.";
const std::string unexpected_error = "Error : an unexpected error has occurred.";
const std::string satisfiable = "* The formula is satisfiable.";
const std::string unsatisfiable = "* The formula is unsatisfiable.";
constexpr std::size_t banner_lines = 6; // five framed lines and an empty one

std::string current_text; // for the failure message

[[noreturn]] void fail(const char* what, const std::string& output) {
  std::fprintf(stderr, "property broken: %s\n  text: [%s]\n--- output ---\n%s\n",
               what, current_text.c_str(),
               output.substr(0, 8000).c_str());
  std::abort();
}

void check(bool ok, const char* what, const std::string& output) {
  if (!ok)
    fail(what, output);
}

struct run_result {
  int status;
  std::string out;
  std::string err;
};

run_result run_vorn(const std::string& text, bool verbose) {
  std::vector<const char*> argv{"vorn", "-o"};
  if (verbose)
    argv.push_back("-v");
  argv.push_back("-f");
  argv.push_back(text.c_str());
  std::istringstream in;
  std::ostringstream out, err;
  int status = driver::run(static_cast<int>(argv.size()), argv.data(), in, out,
                         err);
  run_result r{status, out.str(), err.str()};
  return r;
}

std::vector<std::string> lines_of(const std::string& out) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos)
      end = out.size();
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool starts_with(const std::string& s, std::string_view prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// A printed elapsed time: "%.12g", with "." added to a text of digits alone.
bool is_time(std::string_view t) {
  if (t.empty() || t.find_first_not_of("0123456789.-+e") != std::string::npos)
    return false;
  return t.find_first_not_of("-0123456789") != std::string::npos;
}

bool timed(const std::string& line, std::string_view label) {
  return starts_with(line, label) && is_time(std::string_view(line).substr(label.size()));
}

bool is_count(const std::string& line, std::string_view label,
              std::size_t& value) {
  if (!starts_with(line, label))
    return false;
  std::string digits = line.substr(label.size());
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = std::stoull(digits);
  return true;
}

// What the driver must print for this text, from the parser alone.
enum class expected_kind { lexing, parsing, unexpected, decided };

expected_kind classify(const std::string& text, std::string& set_line,
                       formula_set& set, formula_factory& formulas) {
  try {
    set = parser_formula::parse(text, formulas);
    set_line = pretty_printer::string_of_formulae_line(set);
    return expected_kind::decided;
  } catch (const lexer_formula::Error&) {
    return expected_kind::lexing;
  } catch (const parser_formula::Syntax_error&) {
    return expected_kind::parsing;
  } catch (const std::exception&) {
    return expected_kind::unexpected;
  }
}

// For a set of purely propositional formulas (no coalition), the verdict is
// classical satisfiability: the states are the consistent branches of the
// propositional decomposition. Decided here by truth tables; -1 when the set
// is not propositional or has too many propositions.
constexpr std::size_t max_oracle_props = 12;

bool collect_props(formula f, std::vector<std::string>& props) {
  switch (f.get_kind()) {
  case kind::Prop:
    for (const std::string& p : props)
      if (p == f.name())
        return true;
    props.push_back(f.name());
    return true;
  case kind::Neg:
    return collect_props(f.sub(), props);
  case kind::And:
  case kind::Or:
    return collect_props(f.left(), props) && collect_props(f.right(), props);
  default:
    return false;
  }
}

bool eval(formula f, const std::vector<std::string>& props, unsigned row) {
  switch (f.get_kind()) {
  case kind::Prop:
    for (std::size_t i = 0; i < props.size(); ++i)
      if (props[i] == f.name())
        return (row >> i) & 1u;
    return false;
  case kind::Neg:
    return !eval(f.sub(), props, row);
  case kind::And:
    return eval(f.left(), props, row) && eval(f.right(), props, row);
  case kind::Or:
    return eval(f.left(), props, row) || eval(f.right(), props, row);
  default:
    return false;
  }
}

int propositional_verdict(const formula_set& set) {
  std::vector<std::string> props;
  bool propositional = true;
  set.for_each([&](formula f) {
    propositional = propositional && collect_props(f, props);
  });
  if (!propositional || props.size() > max_oracle_props)
    return -1;
  for (unsigned row = 0; row < (1u << props.size()); ++row) {
    bool all = true;
    set.for_each([&](formula f) { all = all && eval(f, props, row); });
    if (all)
      return 1;
  }
  return 0;
}

struct report {
  bool decided = false;
  std::string verdict;
  std::vector<std::string> counts; // the four count lines
  std::size_t pre_p = 0, pre_s = 0, tab_p = 0, tab_s = 0;
  std::size_t end_of_report = 0; // index of the line after the verdict block
};

// Checks one run's output and reads its report.
report check_run(const run_result& r, expected_kind expected) {
  const std::string& out = r.out;
  check(r.status == 0, "exit status is not 0", out);
  check(r.err.empty(), "something written to standard error", out + r.err);
  check(!out.empty() && out.back() == '\n', "output does not end a line", out);
  std::vector<std::string> lines = lines_of(out);
  check(lines.size() > banner_lines, "output shorter than the banner", out);
  check(lines[banner_lines - 1].empty(), "no empty line after the banner", out);
  const std::string& last = lines.back();

  report rep;
  switch (expected) {
  case expected_kind::lexing:
    check(lines.size() == banner_lines + 1 && last == lexing_error,
          "lexing error not reported as such", out);
    return rep;
  case expected_kind::parsing:
    check(lines.size() == banner_lines + 1 && last == parsing_error,
          "syntax error not reported as such", out);
    return rep;
  case expected_kind::unexpected:
    check(lines.size() == banner_lines + 1 && last == unexpected_error,
          "parse failure not reported as an unexpected error", out);
    return rep;
  case expected_kind::decided:
    break;
  }

  // A parsed text: the decision may still fail unexpectedly (after its
  // timing lines), otherwise the full report follows.
  if (last == unexpected_error) {
    for (std::size_t i = banner_lines; i + 1 < lines.size(); ++i)
      check(timed(lines[i], "End of construction phase") ||
                timed(lines[i], "End of prestate elimination: "),
            "an unexpected error after more than the timing lines", out);
    return rep;
  }
  std::size_t i = banner_lines;
  check(lines.size() >= i + 13, "report too short", out);
  check(timed(lines[i], "End of construction phase"),
        "first timing line missing", out);
  check(timed(lines[i + 1], "End of prestate elimination: "),
        "second timing line missing", out);
  check(timed(lines[i + 2], "End of Elimination Phase: "),
        "third timing line missing", out);
  check(is_count(lines[i + 3], "nb_prestate pre-tableau: ", rep.pre_p) &&
            is_count(lines[i + 4], "nb_state pre-tableau:", rep.pre_s) &&
            is_count(lines[i + 5], "nb_prestate tableau: ", rep.tab_p) &&
            is_count(lines[i + 6], "nb_state tableau:", rep.tab_s),
        "count lines malformed", out);
  rep.counts.assign(lines.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    lines.begin() + static_cast<std::ptrdiff_t>(i + 7));
  check(lines[i + 7].empty() && lines[i + 8] == "*" && lines[i + 10] == "*" &&
            lines[i + 11].empty(),
        "verdict frame malformed", out);
  rep.verdict = lines[i + 9];
  check(rep.verdict == satisfiable || rep.verdict == unsatisfiable,
        "no verdict line", out);
  check(timed(last, "End of the procedure"), "closing timing line missing",
        out);
  // P0 and at least one state always exist; the tableau keeps no prestate,
  // and a satisfiable formula keeps a state.
  check(rep.pre_p >= 1 && rep.pre_s >= 1, "empty pre-tableau", out);
  check(rep.tab_p == 0, "prestates left in the tableau", out);
  check(rep.tab_s <= rep.pre_s, "tableau has more states than the pre-tableau",
        out);
  if (rep.verdict == satisfiable)
    check(rep.tab_s >= 1, "satisfiable with an empty tableau", out);
  rep.decided = true;
  rep.end_of_report = i + 12;
  return rep;
}

bool is_state_line(const std::string& line) {
  std::size_t n = 1;
  if (line.size() < 2 || line[0] != 'S')
    return false;
  while (n < line.size() && line[n] >= '0' && line[n] <= '9')
    ++n;
  std::string_view rest = std::string_view(line).substr(n);
  return n > 1 && (starts_with(std::string(rest), " (Consistant) : ") ||
                   starts_with(std::string(rest), " (Inconsistant) : "));
}

bool is_prestate_line(const std::string& line) {
  std::size_t n = 1;
  if (line.size() < 2 || line[0] != 'P')
    return false;
  while (n < line.size() && line[n] >= '0' && line[n] <= '9')
    ++n;
  return n > 1 && line.compare(n, 2, ": ") == 0;
}

// The verbose run's listings: two lines per vertex counted in the report.
void check_listings(const run_result& r, const report& rep,
                    const std::string& set_line) {
  const std::string& out = r.out;
  std::vector<std::string> lines = lines_of(out);
  std::size_t i = rep.end_of_report;
  const std::size_t pre_vertices = rep.pre_p + rep.pre_s;
  const std::size_t tab_vertices = rep.tab_s;
  check(lines.size() == i + 4 + 2 * pre_vertices + 4 + 2 * tab_vertices + 1,
        "listings do not take two lines per vertex", out);
  check(lines[i] == "*" && lines[i + 1] == "* Pre-tableau " &&
            lines[i + 2] == "**************" && lines[i + 3].empty(),
        "pre-tableau heading malformed", out);
  i += 4;
  check(lines[i] == "P0: " + set_line, "the listing does not start with P0",
        out);
  for (std::size_t v = 0; v < pre_vertices; ++v, i += 2) {
    check(v < rep.pre_p ? is_prestate_line(lines[i]) : is_state_line(lines[i]),
          "pre-tableau vertex line malformed", out);
    check(starts_with(lines[i + 1], "   Succ: "), "Succ line malformed", out);
  }
  check(lines[i] == "*" && lines[i + 1] == "* Tableau " &&
            lines[i + 2] == "**********" && lines[i + 3].empty(),
        "tableau heading malformed", out);
  i += 4;
  for (std::size_t v = 0; v < tab_vertices; ++v, i += 2) {
    check(is_state_line(lines[i]), "tableau vertex line malformed", out);
    check(starts_with(lines[i + 1], "   Succ: "), "Succ line malformed", out);
  }
}

struct silent_phases final : decision::phase_listener {
  void phase_ended(decision::phase) override {}
};

void check_trace(const std::shared_ptr<formula_factory>& formulas,
                 const formula_set& set, const std::string& verdict) {
  silent_phases phases;
  decision::trace_checker trace;
  decision::result r = decision::decide(formulas, set, phases, {}, &trace);
  trace.check_removed_set(*r.run);
  check(trace.problems.empty(), "the elimination trace does not hold",
        trace.problems.empty() ? "" : trace.problems.front());
  check((r.satisfiable ? satisfiable : unsatisfiable) == verdict,
        "the traced decision gives another verdict", verdict);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size > max_text)
    return -1;
  std::string text(reinterpret_cast<const char*>(data), size);
  // A command-line word ends at its first NUL.
  text = text.substr(0, text.find('\0'));
  current_text = text;

  vorn_fuzz::on_program_stack([&] {
    std::string set_line;
    auto formulas = std::make_shared<formula_factory>();
    formula_set set;
    expected_kind expected = classify(text, set_line, set, *formulas);
    run_result first = run_vorn(text, false);
    report a = check_run(first, expected);
    if (a.decided) {
      int oracle = propositional_verdict(set);
      if (oracle >= 0)
        check(a.verdict == (oracle == 1 ? satisfiable : unsatisfiable),
              "propositional verdict differs from the truth table", first.out);
    }
    if (a.decided)
      check_trace(formulas, set, a.verdict);
    if (a.decided) {
      run_result second = run_vorn(text, true);
      report b = check_run(second, expected);
      check(b.decided && b.verdict == a.verdict && b.counts == a.counts,
            "a second run gives another verdict or other counts",
            first.out + "\n--- second run ---\n" + second.out);
      check_listings(second, b, set_line);
    }
  });
  return 0;
}

/*
 * Checks formulas against one game model and prints where each holds. run_mc loads the model,
 * parses every operand after it with one shared formula factory, collects a verdict for each, and
 * only then prints, so bad input in a later formula leaves no partial report on standard output.
 * Errors in the input travel as input_error, whose message already names the file or formula, and
 * end in status 2.
 */
#include "tools/Mc_run.hpp"

#include "embed/Formula_reader.hpp"
#include "formula/Propositions.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_ispl.hpp"
#include "model/Model_json.hpp"
#include "formats/Counted.hpp"
#include "formats/Text_escape.hpp"
#include "tools/Option_table.hpp"
#include "tools/Whole_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

namespace vorn::tools {
namespace {

// Bad input: the message, already naming the place.
struct input_error {
  // Has no base class, so neither the handler for model errors nor the one for std::exception
  // catches it; run_mc needs a handler of its own for it.
  std::string message;
};

// The largest model file read: far above the models that decisions build,
// far below what would exhaust the memory of the machine.
constexpr std::size_t model_file_bytes = std::size_t{256} << 20;

// Returns the whole text or throws input_error; a model over the size bound is refused, not cut
// short.
std::string read_model_text(const std::string& path, std::istream& in) {
  std::string text, problem;
  const bool whole =
      path == "-" ? read_whole_stream(in, "standard input", model_file_bytes,
                                      text, problem)
                  : read_whole_file(path, model_file_bytes, text, problem);
  if (!whole)
    throw input_error{problem};
  return text;
}

// The number is the formula's position on the command line, from 1, and appears with its text in
// the message so that one of several formulas can be found.
formula_set parse_formula(const std::string& text, std::size_t number,
                          formula_factory& formulas) {
  const std::string place =
      "formula " + std::to_string(number) + " '" + formats::visible_text(text) + "'";
  auto read = embed::read_formulas(text, formulas);
  if (auto* f = std::get_if<embed::reading_failure>(&read))
    throw input_error{place + ": " + embed::failure_description(*f)};
  return std::get<formula_set>(read);
}

// The propositions of f that the model does not list.
void unlisted_propositions(formula f, const model::game_model& m,
                           std::set<std::string>& out) {
  // Adds to out without clearing it, so one set gathers the names from all formulas and holds each
  // of them once.
  for (const std::string& p : propositions_of(f))
    if (std::find(m.propositions.begin(), m.propositions.end(), p) ==
        m.propositions.end())
      out.insert(p);
}

std::string state_text(const model::game_model& m, model::state_index s) {
  return std::to_string(s) + " (" + formats::visible_text(m.states[s].name) + ")";
}

// holds is indexed by state number, like the model's states.
struct verdict {
  std::string formula_text;
  model::state_set holds;
};

// For a formula true in states 0 and 2 of three, the last line reads "holds in 2 of 3 states: 0
// (a), 2 (c)". When it holds nowhere, listed stays empty and the line ends after the count,
// without a colon.
std::string report(const model::game_model& m, const verdict& v,
                   std::size_t number) {
  std::size_t count = 0;
  std::string listed;
  for (model::state_index s = 0; s < v.holds.size(); ++s)
    if (v.holds[s]) {
      ++count;
      listed += (listed.empty() ? ": " : ", ") + state_text(m, s);
    }
  return "formula " + std::to_string(number) + ": " +
         formats::visible_text(v.formula_text) + "\n  " +
         (v.holds[m.initial] ? "holds" : "does not hold") +
         " at the initial state " + state_text(m, m.initial) +
         "\n  holds in " + std::to_string(count) + " of " +
         formats::counted(m.states.size(), "state") + listed + "\n";
}

} // namespace

std::string mc_usage(const std::string& program) {
  return "usage: " + program +
         " MODEL.json FORMULA...\n"
         "Checks each formula on the game model in MODEL.json (\"-\" reads "
         "standard input)\n"
         "and prints whether it holds at the initial state and where it "
         "holds.\n" +
         options_help({}) +
         "Exit status: 0 when every formula holds at the initial state, 1 "
         "when one\n"
         "does not, 2 for bad input.\n";
}

int run_mc(const std::string& program, const std::vector<std::string>& words,
           std::istream& in, std::ostream& out, std::ostream& err) {
  auto read = read_command_line({}, words, operand_place::last);
  if (auto* e = std::get_if<option_error>(&read)) {
    err << bad_command_line(program, e->message);
    return 2;
  }
  const read_command& command = std::get<read_command>(read);
  if (command.help) {
    out << mc_usage(program);
    return 0;
  }
  const std::vector<std::string>& operands = command.operands;
  if (operands.size() < 2) {
    err << bad_command_line(program,
                            "a model file and at least one formula are needed");
    return 2;
  }
  const std::string& path = operands[0];
  try {
    model::game_model m;
    // The inner block only adds the path to errors in the model's content. An input_error from
    // reading the file passes through it unchanged, as its message is complete.
    try {
      // A model in JSON, or in the ISPL that vorn-check writes.
      const std::string text = read_model_text(path, in);
      m = model::is_ispl_text(text) ? model::read_model_ispl(text)
                                    : model::read_model_json(text);
    } catch (const model::model_error& e) {
      throw input_error{path + ": " + e.what()};
    }
    model::model_checker checker(m);
    formula_factory formulas;
    std::vector<verdict> verdicts;
    std::set<std::string> unlisted;
    // Operand 0 is the model, so the index i is also the formula's number in messages.
    for (std::size_t i = 1; i < operands.size(); ++i) {
      formula_set set = parse_formula(operands[i], i, formulas);
      set.for_each([&](formula f) { unlisted_propositions(f, m, unlisted); });
      try {
        verdicts.push_back({operands[i], checker.states_where(set)});
      } catch (const model::unknown_agent_error& e) {
        throw input_error{"formula " + std::to_string(i) + " '" +
                          formats::visible_text(operands[i]) + "': " + e.what()};
      }
    }
    // Printed once per name, in sorted order, and to the error stream, which keeps the report
    // clean; a misspelt proposition would otherwise just look false everywhere. It does not affect
    // the exit status.
    for (const std::string& p : unlisted)
      err << program << ": note: the model does not list the proposition "
          << p << "; it is false in every state\n";
    bool all_hold = true;
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
      out << report(m, verdicts[i], i + 1);
      // Only the initial state decides the status: a formula that holds in every other state still
      // gives 1.
      all_hold = all_hold && verdicts[i].holds[m.initial];
    }
    out.flush();
    return all_hold ? 0 : 1;
  } catch (const input_error& e) {
    err << program << ": " << e.message << "\n";
    // Kept apart from 1, so a script can tell a formula that fails from input that could not be
    // checked.
    return 2;
  } catch (const std::exception&) {
    err << program << ": an unexpected error has occurred (out of memory?)\n";
    return 2;
  }
}

} // namespace vorn::tools

#pragma once
// The formulas of a batch, read from the -f and -F sources in order.

#include "problems/Spec_file.hpp"
#include "questions/Spec_questions.hpp"
#include "tools/Check_options.hpp"
#include "tools/Line_reader.hpp"

#include <deque>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

struct batch_item {
  std::string source;   // "-f", a file name, or "-"
  std::size_t line = 0; // in the source; for -f, the rank among the -f
  std::string formula;  // as the record shows it
  // What is decided when it is not `formula`: the ATL translation of a CL
  // problem.
  std::string translation;
  // Not empty when the item cannot be decided (a CL problem file with a
  // syntax error): the record's error message.
  std::string error;
  // A question the item asks (its translation is the formula decided, in
  // the extended language): of a spec (consistency, or the
  // entailment of its check `name`), or of a formula (--valid,
  // --equivalent-to). The spec's agents and requirements come
  // with it, for its core and its redundant requirements.
  std::optional<questions::question> asked = {};
  std::string name = {};
  // Its agents are those of spec: declared (spec.agents) or, when none
  // are, those that occur. A formula's are the agents the command line
  // declares.
  problems::spec_file spec = {};
  bool cl_problem = false; // decided as its translation, without a core

  const std::string& decided_text() const {
    return translation.empty() ? formula : translation;
  }
};

// Whether a file is read as one CL problem: its name ends in ".clf"; as a
// spec: ".atl" (is_spec_file).
bool is_cl_problem_file(std::string_view path);

// The item of a CL problem file's text, over at least cl_agents agents: the
// record shows "CL problem: N clauses, agents {1,2}" and the translation is
// decided; a syntax error gives an item with its line and an error naming
// the line and column.
batch_item cl_problem_item(const std::string& source, std::string_view text,
                           std::size_t cl_agents);

// The items of a spec file's text: its consistency (the record
// shows "spec: N requirements, agents robot, env"), then the
// entailment of each check (the record shows the check's formula, at its
// line). A spec without an agents line has the given agents when there
// are any. A file that is no spec, or a requirement or check that
// cannot be read, gives one item with an error naming the line and column.
std::vector<batch_item>
spec_items(const std::string& source, std::string_view text,
           const std::vector<std::string>& given_agents = {});

// The item of a formula as the command line asks it: its validity, or its
// equivalence to `other` (q), else its satisfiability; over the `declared`
// agents when there are any, each of which counts. A formula, or `other`,
// that cannot be read so gives the item the reading's error, at its column
// as written. The item of a spec or a CL problem, or one that has an error
// already, is as it is.
batch_item formula_item(batch_item item, std::optional<questions::question> q,
                        const std::string& other,
                        const std::vector<std::string>& declared);

// The items of the -f and -F sources in order, read as they come: a
// formula line is decided before the lines after it have arrived. A file
// holds one formula a line, a final carriage return dropped (files written
// on Windows), blank lines and lines whose first non-blank character is "#"
// skipped. Lines and sources are bounded (read_bounds): a longer line is an
// item with an error, the rest of a longer source is not read.
class batch_reader {
public:
  struct step {
    enum class kind {
      item,    // `item` is the next item
      problem, // a source could not be read (wholly): `problem` names it
      waiting, // the next item waits for input: wait for wait_fd()
      end      // no more items
    };
    kind what = kind::end;
    batch_item item;
    std::string problem;
  };

  // "-" reads standard_input_fd when it is not negative, else
  // standard_input; only the first "-" reads anything. CL problems range
  // over at least cl_agents agents; specs without an agents line have the
  // declared agents.
  batch_reader(std::vector<formula_source> sources,
               std::istream& standard_input, int standard_input_fd,
               std::size_t cl_agents = 0, read_bounds bounds = {},
               std::vector<std::string> declared_agents = {});

  // With `block` false, reads a descriptor at most once.
  step next(bool block);
  // What a waiting step waits for; -1 when nothing would (a stream).
  int wait_fd() const { return lines_ ? lines_->fd() : -1; }

private:
  std::optional<step> open_next_source();
  std::optional<step> step_of_line(line_reader::result r, std::string& line);
  std::optional<step> finish_source(std::string problem);
  step take_waiting();

  std::vector<formula_source> sources_;
  std::istream& standard_input_;
  int standard_input_fd_;
  std::size_t cl_agents_;
  read_bounds bounds_;
  std::vector<std::string> declared_agents_;
  std::size_t at_ = 0;    // the source read now or next
  std::size_t given_ = 0; // the -f seen
  bool standard_input_taken_ = false;
  std::unique_ptr<line_reader> lines_; // of the file read now
  std::deque<batch_item> waiting_;     // the rest of a spec's items
};

} // namespace vorn::tools

/*
 * Turns the sources of a batch into items, one step at a time: formulas given directly, files or
 * standard input read line by line, and CL problem and spec files read whole. batch_reader::next()
 * first hands out the waiting items of a spec, then opens the source at at_ or reads on from
 * lines_, which is set while a line-based source is open. A formula that cannot be read becomes an
 * item with its error set, a source that cannot be read becomes a problem step, and reading can go
 * on after both. formula_item() can then put a question to an item.
 */
#include "tools/Batch_input.hpp"
#include "tools/Whole_file.hpp"

#include "formula/Parser_formula.hpp"
#include "problems/Cl_reader.hpp"
#include "problems/Cl_translation.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace vorn::tools {
namespace {

bool is_skipped(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t\r\f\v");
  return first == std::string_view::npos || line[first] == '#';
}

std::string read_problem(const std::string& path, const std::string& why) {
  return path == "-" ? "cannot read standard input: " + why
                     : "cannot read '" + path + "': " + why;
}

std::string too_long_problem(const std::string& path, std::size_t bound) {
  return (path == "-" ? std::string("standard input") : "'" + path + "'") +
         " is longer than " + std::to_string(bound) +
         " bytes; the rest of it is not read";
}

// The item of an entry of a spec that cannot be read, at the
// line and column of the fault in the file; none when it reads.
std::optional<batch_item> unreadable_entry(const std::string& source,
                                           const problems::spec_file& spec,
                                           const problems::spec_entry& entry) {
  formula_factory formulas;
  agent_names names;
  try {
    parser_formula::parse_extended(entry.text, formulas, spec.agents, names);
  } catch (const extended_reading_error& e) {
    // e.position counts within the entry's text, so it is mapped to its place in the file, where
    // an entry can run over several lines. The nesting limit below gives entry.line instead.
    const problems::file_place p = place_in_file(entry, e.position);
    return batch_item{source, p.line, entry.text, "",
                      e.problem + " at column " + std::to_string(p.column)};
  } catch (const parser_formula::Nesting_limit& e) {
    return batch_item{source, entry.line, entry.text, "", e.what()};
  }
  return std::nullopt;
}

// What is wrong with reading a formula, then `other` when there is one,
// over the declared agents (every agent occurring when none is); "" when
// both read.
std::string reading_fault(const std::string& formula,
                          const std::optional<std::string>& other,
                          const std::vector<std::string>& declared) {
  formula_factory formulas;
  agent_names names;
  for (const std::string& a : declared)
    names.declare(a, 0); // read_agent_list checked them
  if (!declared.empty())
    names.end_declaration();
  auto fault = [&](const std::string& text) -> std::string {
    try {
      parser_formula::parse(text, formulas, {names, agent_set{}});
    } catch (const extended_reading_error& e) {
      return e.what();
    } catch (const parser_formula::Nesting_limit& e) {
      return e.what();
    }
    return "";
  };
  if (std::string found = fault(formula); !found.empty())
    return found;
  if (std::string found = other ? fault(*other) : ""; !found.empty())
    return "--equivalent-to: " + found;
  return "";
}

std::string agents_text(const std::vector<std::string>& agents) {
  std::string text;
  for (const std::string& a : agents)
    text += (text.empty() ? "" : ", ") + a;
  return text;
}

} // namespace

// Gives one item for the consistency of the requirements, then one for each check, so a spec with
// two checks gives three items. A spec that cannot be read, or the first entry that cannot, gives
// a single item with the error instead. The result is thus never empty, which take_waiting()
// relies on.
std::vector<batch_item>
spec_items(const std::string& source, std::string_view text,
           const std::vector<std::string>& given_agents) {
  problems::spec_file spec;
  try {
    spec = problems::read_spec(text);
  } catch (const problems::spec_error& e) {
    return {{source, e.line, "spec", "", e.what()}};
  }
  // Agents declared in the spec win over the given ones. This comes before the entries are tried,
  // since they are read over these agents.
  if (spec.agents.empty())
    spec.agents = given_agents;
  for (const auto* entries : {&spec.requirements, &spec.checks})
    for (const problems::spec_entry& e : *entries)
      if (std::optional<batch_item> item = unreadable_entry(source, spec, e))
        return {std::move(*item)};
  const std::size_t count = spec.requirements.size();
  // Taken before the next line fills in the agents, so that the item's text lists them only when
  // they were declared.
  const bool declared = !spec.agents.empty();
  spec.agents = questions::agents_of(spec); // a requirement left out keeps them all
  // Shown, for example, as "spec: 2 requirements, agents robot, env"; the line is 1 because the
  // item stands for the whole file.
  batch_item consistency{source, 1,
                         "spec: " + std::to_string(count) +
                             (count == 1 ? " requirement" : " requirements"),
                         questions::consistency_text(spec), ""};
  if (declared)
    consistency.formula += ", agents " + agents_text(spec.agents);
  consistency.asked = questions::question::consistency;
  std::vector<batch_item> items{consistency};
  for (const problems::spec_entry& check : spec.checks) {
    batch_item item{source, check.line, check.text,
                    questions::entailment_text(spec, check.text), ""};
    item.asked = questions::question::entailment;
    item.name = check.name;
    items.push_back(std::move(item));
  }
  for (batch_item& item : items)
    item.spec = spec;
  return items;
}

// Puts the question q to a formula, or plain satisfiability over the declared agents when q is
// empty. An item that already has a question or an error, or is a CL problem, comes back
// unchanged, as does any item when there is neither a question nor a declaration. The other
// formula is used for equivalence only.
batch_item formula_item(batch_item item, std::optional<questions::question> q,
                        const std::string& other,
                        const std::vector<std::string>& declared) {
  if ((!q && declared.empty()) || item.asked || !item.error.empty() ||
      item.cl_problem)
    return item;
  const bool equivalence = q == questions::question::equivalence;
  item.error = reading_fault(item.formula,
                             equivalence ? std::optional(other) : std::nullopt,
                             declared);
  if (!item.error.empty())
    return item;
  item.asked = q;
  item.spec.agents = declared;
  item.translation =
      !q ? questions::satisfiability_text(item.formula, declared)
      : equivalence
          ? questions::equivalence_text(item.formula, other, declared)
          : questions::validity_text(item.formula, declared);
  return item;
}

bool is_cl_problem_file(std::string_view path) {
  constexpr std::string_view suffix = ".clf";
  // The strict comparison keeps the unsigned subtraction from wrapping round and turns down a bare
  // ".clf"; "a.clf" is long enough.
  return path.size() > suffix.size() &&
         path.substr(path.size() - suffix.size()) == suffix;
}

batch_item cl_problem_item(const std::string& source, std::string_view text,
                           std::size_t cl_agents) {
  batch_item item{source, 1, "CL problem", "", ""};
  item.cl_problem = true;
  auto read = problems::read_cl_problem(text);
  if (auto* e = std::get_if<problems::cl_syntax_error>(&read)) {
    item.line = e->line;
    item.error = problems::describe(*e);
    return item;
  }
  const problems::cl_problem& problem = std::get<problems::cl_problem>(read);
  auto translated = problems::translate_cl_problem(problem, cl_agents);
  if (auto* why = std::get_if<std::string>(&translated)) {
    item.error = *why;
    return item;
  }
  const problems::cl_translation& t = std::get<problems::cl_translation>(translated);
  std::string agents;
  for (problems::cl_agent a : t.agents)
    agents += (agents.empty() ? "" : ",") + std::to_string(a);
  item.formula += ": " + std::to_string(problem.clauses.size()) +
                  (problem.clauses.size() == 1 ? " clause" : " clauses") +
                  ", agents {" + agents + "}";
  item.translation = t.formula;
  return item;
}

// The stream is kept by reference, so it must outlive the reader; it is read only when
// standard_input_fd is negative.
batch_reader::batch_reader(std::vector<formula_source> sources,
                           std::istream& standard_input, int standard_input_fd,
                           std::size_t cl_agents, read_bounds bounds,
                           std::vector<std::string> declared_agents)
    : sources_(std::move(sources)), standard_input_(standard_input),
      standard_input_fd_(standard_input_fd), cl_agents_(cl_agents),
      bounds_(bounds), declared_agents_(std::move(declared_agents)) {}

// The first item of a spec's that waits.
batch_reader::step batch_reader::take_waiting() {
  // waiting_ must not be empty here: next() tests it, and open_next_source() has just put at least
  // one item in.
  step s{step::kind::item, std::move(waiting_.front()), ""};
  waiting_.pop_front();
  return s;
}

batch_reader::step batch_reader::next(bool block) {
  if (!waiting_.empty())
    return take_waiting();
  bool has_read = false;
  while (true) {
    if (!lines_)
      if (std::optional<step> s = open_next_source())
        return *s;
    if (lines_->would_block()) {
      // Without block, one call goes past would_block() once and gives waiting the second time,
      // even when another source was opened in between. Skipped lines and quiet ends of sources do
      // not leave the loop by themselves.
      if (has_read && !block)
        return step{step::kind::waiting, {}, ""};
      has_read = true;
    }
    std::string line;
    if (std::optional<step> s = step_of_line(lines_->next(line, block), line))
      return *s;
  }
}

// The item of a -f, a whole CL problem file, a problem or the end; none
// when a file of formulas was opened, whose lines come next.
std::optional<batch_reader::step> batch_reader::open_next_source() {
  // at_ moves on here for a source that gives its result at once. For a source read by lines it
  // stays until finish_source(), as step_of_line() takes the source's name from it.
  while (at_ < sources_.size()) {
    const formula_source& s = sources_[at_];
    if (!s.is_file) {
      ++at_;
      return step{step::kind::item, {"-f", ++given_, s.value, "", ""}, ""};
    }
    if (is_cl_problem_file(s.value) || problems::is_spec_file(s.value)) {
      ++at_;
      std::string text, problem;
      if (!read_whole_file(s.value, bounds_.source_bytes, text, problem))
        return step{step::kind::problem, {}, problem};
      if (is_cl_problem_file(s.value))
        return step{step::kind::item,
                    cl_problem_item(s.value, text, cl_agents_), ""};
      // All items of the spec are queued at once; next() empties waiting_ before it opens another
      // source, so the items of two specs do not mix.
      for (batch_item& item : spec_items(s.value, text, declared_agents_))
        waiting_.push_back(std::move(item));
      return take_waiting();
    }
    if (s.value == "-") {
      // Standard input can be read just once, so a second "-" is passed over without a problem
      // step.
      if (standard_input_taken_) { // read to its end already
        ++at_;
        continue;
      }
      standard_input_taken_ = true;
      lines_ = standard_input_fd_ >= 0
                   ? std::make_unique<line_reader>(standard_input_fd_, false,
                                                   bounds_)
                   : std::make_unique<line_reader>(standard_input_, bounds_);
      return std::nullopt;
    }
    int fd = open_for_reading(s.value);
    if (fd < 0) {
      ++at_;
      return step{step::kind::problem, {},
                  read_problem(s.value, std::strerror(errno))};
    }
    lines_ = std::make_unique<line_reader>(fd, true, bounds_);
    return std::nullopt;
  }
  return step{}; // the end
}

// The step a line gives; none for a skipped line or a source's quiet end.
std::optional<batch_reader::step>
batch_reader::step_of_line(line_reader::result r, std::string& line) {
  const std::string& source = sources_[at_].value;
  switch (r) {
  case line_reader::result::line:
    if (is_skipped(line))
      return std::nullopt;
    return step{step::kind::item,
            {source, lines_->line_number(), std::move(line), "", ""},
            ""};
  case line_reader::result::too_long:
    // An overlong line is an item with an error, not a problem step: lines_ stays open, and the
    // next call reads on in the same source.
    return step{step::kind::item,
            {source, lines_->line_number(), "", "",
             "the line is longer than " + std::to_string(bounds_.line_bytes) +
                 " bytes, the longest formula taken"},
            ""};
  case line_reader::result::waiting:
    return step{step::kind::waiting, {}, ""};
  case line_reader::result::end:
    return finish_source("");
  case line_reader::result::failed:
    // The message is made before the call, since finish_source() destroys the reader that holds
    // the error.
    return finish_source(read_problem(source, lines_->error()));
  case line_reader::result::source_too_long:
    return finish_source(too_long_problem(source, bounds_.source_bytes));
  }
  return {};
}

// Closes the source and moves at_ to the next one. An empty problem gives no step, so next()
// carries on with the following source in the same call.
std::optional<batch_reader::step>
batch_reader::finish_source(std::string problem) {
  lines_.reset();
  ++at_;
  if (problem.empty())
    return std::nullopt;
  return step{step::kind::problem, {}, std::move(problem)};
}

} // namespace vorn::tools

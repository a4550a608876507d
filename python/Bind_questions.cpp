/*
 * Lets Python ask questions about formulas and specs: validity, equivalence, consistency,
 * entailment, conflicting cores and redundant requirements. A spec travels as nested tuples, made
 * by read_spec and turned back into a spec_file by spec_of for each question. The engine settings
 * pass through asked into decide options, and decisions go through decider_of to decide_for_python
 * with the shared kept stacks. The first four questions return an answer tuple, while core and
 * redundant return indices or None.
 */
#include "problems/Spec_file.hpp"
#include "python/Bindings.hpp"
#include "questions/Spec_questions.hpp"

#include <optional>
#include <pybind11/stl.h>
#include <string>
#include <tuple>
#include <vector>

namespace vorn::python {
namespace {

namespace py = pybind11;

using entry_tuple =
    std::tuple<std::string, std::size_t, std::string, std::size_t>;
// (agents, requirements, checks), each entry (name, line, text, column).
using spec_tuple =
    std::tuple<std::vector<std::string>, std::vector<entry_tuple>,
               std::vector<entry_tuple>>;

// entries_of undoes this, so the two must keep the same field order: Python can hand back the
// tuples that read_spec gave it.
std::vector<entry_tuple>
tuples_of(const std::vector<problems::spec_entry>& entries) {
  std::vector<entry_tuple> out;
  for (const problems::spec_entry& e : entries)
    out.emplace_back(e.name, e.line, e.text, e.column);
  return out;
}

std::vector<problems::spec_entry>
entries_of(const std::vector<entry_tuple>& tuples) {
  std::vector<problems::spec_entry> out;
  // Line and column have the same type, so swapping them would still compile.
  for (const auto& [name, line, text, column] : tuples)
    out.push_back({name, line, text, column});
  return out;
}

problems::spec_file spec_of(const spec_tuple& t) {
  return {std::get<0>(t), entries_of(std::get<1>(t)),
          entries_of(std::get<2>(t))};
}

// The spec of a file's text, or (None, line, message).
py::tuple read_spec(const std::string& text) {
  try {
    const problems::spec_file s = problems::read_spec(text);
    // Success is a tuple of one element, the whole spec, while a failure has three and starts with
    // None; the caller can tell them apart by the first element.
    return py::make_tuple(
        spec_tuple{s.agents, tuples_of(s.requirements), tuples_of(s.checks)});
  } catch (const problems::spec_error& e) {
    return py::make_tuple(py::none(), e.line, e.what());
  }
}

// (question, name, verdict, decision, the text decided).
py::tuple tuple_of(questions::answer a) {
  // The tuple has four elements; a is taken by value so that the decision can be moved out of it.
  return py::make_tuple(questions::question_name(a.asked), a.name, a.verdict,
                        std::move(a.decision));
}

// The settings of one question as Python passes them. An empty timeout comes from Python's None,
// and options() hands all four fields to options_of.
struct asked {
  std::string engine;
  bool model = false;
  bool graphs = false;
  std::optional<double> timeout;
  embed::decide_options options() const {
    return options_of(engine, model, graphs, timeout);
  }
};

// Decisions for a question, made as vorn.decide makes them.
questions::decider decider_of(kept_stacks& kept) {
  // The decider holds a reference to kept, so it must not outlive it.
  return [&kept](const std::string& text, const embed::decide_options& o) {
    return decide_for_python(kept, text, o);
  };
}

questions::spec_questions
questions_of(const spec_tuple& spec, const asked& how, kept_stacks& kept) {
  return questions::spec_questions(spec_of(spec), how.options(),
                                        decider_of(kept));
}

// The indices a search found; raises Error's RuntimeError for a trial that
// could not be decided.
std::optional<std::vector<std::size_t>>
found_or_raise(std::optional<std::vector<std::size_t>> found,
               const std::string& problem) {
  // Indices found are returned, nothing found with no problem gives None in Python, and nothing
  // found with a problem raises. Indices win if both are present.
  if (!found && !problem.empty())
    throw std::runtime_error(problem);
  return found;
}

} // namespace

void bind_questions(py::module_& m, kept_stacks& kept) {
  m.def("read_spec", &read_spec, py::arg("text"));
  m.def(
      "place_in_file",
      [](std::size_t line, std::size_t column, const std::string& text,
         std::size_t offset) {
        // The entry is made only to carry the place and the text, so its name stays empty.
        const problems::file_place p =
            problems::place_in_file({"", line, text, column}, offset);
        return py::make_tuple(p.line, p.column);
      },
      py::arg("line"), py::arg("column"), py::arg("text"), py::arg("offset"));
  // A local, so the functions registered below copy it into their captures; they capture kept by
  // reference, so it must outlive them.
  const auto how = [](const std::string& engine, bool model, bool graphs,
                      std::optional<double> timeout) {
    return asked{engine, model, graphs, timeout};
  };
  m.def(
      "validity",
      [how, &kept](const std::string& formula,
                   const std::vector<std::string>& agents,
                   const std::string& engine, bool model, bool graphs,
                   std::optional<double> timeout) {
        // There is no spec to supply the agents here, so they go in through question_options.
        return tuple_of(questions::validity(
            formula,
            questions::question_options(
                how(engine, model, graphs, timeout).options(), agents),
            decider_of(kept)));
      },
      py::arg("formula"), py::arg("agents"), py::arg("engine"),
      py::arg("model"), py::arg("graphs"), py::arg("timeout"));
  m.def(
      "equivalence",
      [how, &kept](const std::string& formula, const std::string& other,
                   const std::vector<std::string>& agents,
                   const std::string& engine, bool model, bool graphs,
                   std::optional<double> timeout) {
        return tuple_of(questions::equivalence(
            formula, other,
            questions::question_options(
                how(engine, model, graphs, timeout).options(), agents),
            decider_of(kept)));
      },
      py::arg("formula"), py::arg("other"), py::arg("agents"),
      py::arg("engine"), py::arg("model"), py::arg("graphs"),
      py::arg("timeout"));
  m.def(
      "consistency",
      [how, &kept](const spec_tuple& spec, const std::string& engine,
                   bool model, bool graphs, std::optional<double> timeout) {
        // The spec_questions temporary lives until the whole expression ends, so it still exists
        // while the answer is made into a tuple.
        return tuple_of(
            questions_of(spec, how(engine, model, graphs, timeout), kept)
                .consistency());
      },
      py::arg("spec"), py::arg("engine"), py::arg("model"), py::arg("graphs"),
      py::arg("timeout"));
  m.def(
      "entailment",
      [how, &kept](const spec_tuple& spec, const std::string& name,
                   const std::string& property, const std::string& engine,
                   bool model, bool graphs, std::optional<double> timeout) {
        return tuple_of(
            questions_of(spec, how(engine, model, graphs, timeout), kept)
                .entailment({name, 0, property, 1}));
      },
      py::arg("spec"), py::arg("name"), py::arg("property"), py::arg("engine"),
      py::arg("model"), py::arg("graphs"), py::arg("timeout"));
  m.def(
      "core",
      [how, &kept](const spec_tuple& spec, const std::string& engine,
                   std::optional<double> timeout) {
        // Passed to core to receive the reason when a trial could not be decided; found_or_raise
        // needs it to tell that from a search that found nothing.
        std::string problem;
        auto found =
            questions_of(spec, how(engine, false, false, timeout), kept)
                .core(problem);
        return found_or_raise(std::move(found), problem);
      },
      py::arg("spec"), py::arg("engine"), py::arg("timeout"));
  m.def(
      "redundant",
      [how, &kept](const spec_tuple& spec, const std::string& engine,
                   std::optional<double> timeout) {
        // Used as in core: an absent result becomes None when this stays empty and a RuntimeError
        // otherwise. Model and graphs are switched off, as only indices go back.
        std::string problem;
        auto found =
            questions_of(spec, how(engine, false, false, timeout), kept)
                .redundant(problem);
        return found_or_raise(std::move(found), problem);
      },
      py::arg("spec"), py::arg("engine"), py::arg("timeout"));
}

} // namespace vorn::python

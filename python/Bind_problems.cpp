/*
 * Gives Python the tools around problem texts: the conflicting conjuncts of an unsatisfiable
 * formula, conversion between formulas and CL problem texts in both directions, and formulas
 * generated from parameterised families. Results that hold either a value or an error are taken
 * apart here, so Python sees plain strings, numbers and tuples. A failed conversion raises
 * ValueError, a syntax error in a CL text is returned as data, and an unfinished core search
 * raises RuntimeError. Both generators go through family_named and values_of before making
 * anything.
 */
#include "embed/Vorn_embed.hpp"
#include "python/Bindings.hpp"
#include "problems/Cl_conversion.hpp"
#include "problems/Cl_reader.hpp"
#include "problems/Cl_translation.hpp"
#include "problems/Cl_writer.hpp"
#include "problems/Formula_generator.hpp"
#include "questions/Unsat_core.hpp"

#include <optional>
#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace vorn::python {
namespace {

namespace py = pybind11;

// The conflicting conjuncts of a text known to be unsatisfiable, as
// (first, last) columns; a text of one conjunct is its own core. Raises
// RuntimeError when the search could not finish.
std::vector<std::pair<std::size_t, std::size_t>>
core_columns(const std::string& text) {
  embed::decide_options options;
  options.which = questions::core_engine();
  options.syntax = embed::language::extended; // as vorn.decide reads
  questions::core_search found;
  {
    py::gil_scoped_release unlocked;
    found = questions::find_core(text, options);
  }
  // Tested before the core, because an unfinished search must not be taken for a text that is its
  // own core.
  if (!found.problem.empty())
    throw std::runtime_error("no core: " + found.problem);
  std::vector<std::pair<std::size_t, std::size_t>> columns;
  if (!found.core) {
    // Columns count from 1 and include the last one: in a text of two blanks, p and a blank, p is
    // at offset 2 and gives (3, 3). A blank text gives no columns.
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    const std::size_t last = text.find_last_not_of(" \t\r\n");
    if (first != std::string::npos)
      columns.emplace_back(first + 1, last + 1);
    return columns;
  }
  for (const questions::column_span& s : *found.core)
    columns.emplace_back(s.first, s.last);
  return columns;
}

// (formula, agents, None) of a CL problem text, or (None, None, (message,
// line, column)) when it does not read; ValueError when its translation
// fails (too many agents).
py::tuple translate_clf(const std::string& text, std::size_t agents) {
  auto read = problems::read_cl_problem(text);
  if (auto* e = std::get_if<problems::cl_syntax_error>(&read))
    return py::make_tuple(py::none(), py::none(),
                          py::make_tuple(e->message, e->line, e->column));
  auto translated =
      problems::translate_cl_problem(std::get<problems::cl_problem>(read), agents);
  if (auto* why = std::get_if<std::string>(&translated))
    throw py::value_error(*why);
  const auto& t = std::get<problems::cl_translation>(translated);
  return py::make_tuple(t.formula, t.agents, py::none());
}

std::string clf_of_formula(const std::string& formula) {
  // Declared outside the block so that either outcome, problem or error text, is examined with the
  // GIL held again.
  std::variant<problems::cl_problem, std::string> problem;
  {
    py::gil_scoped_release unlocked;
    problem = problems::cl_problem_of_formula(formula);
  }
  if (auto* why = std::get_if<std::string>(&problem))
    throw py::value_error(*why);
  return problems::clf_text(std::get<problems::cl_problem>(problem));
}

const problems::family& family_named(const std::string& name) {
  // Null means an unknown name. The reference returned is to the entry find_family points at, not
  // to a copy, so that entry must outlive its use by the generators.
  const problems::family* f = problems::find_family(name);
  if (!f)
    throw py::value_error("no family named '" + name + "'");
  return *f;
}

// The values of every parameter, defaults filled in; ValueError when one
// is missing, extra or outside the family's limits.
std::vector<long> values_of(const problems::family& f, std::vector<long> values) {
  const std::string name = f.name;
  if (values.size() < f.required || values.size() > f.parameters.size())
    throw py::value_error(name + " takes " + std::to_string(f.required) +
                          (f.required == f.parameters.size()
                               ? ""
                               : " to " + std::to_string(f.parameters.size())) +
                          " values");
  // defaults covers the optional parameters only, so its index is shifted by the required count:
  // with three parameters, one required and one given, i = 1 takes defaults[0] and i = 2 takes
  // defaults[1].
  for (std::size_t i = values.size(); i < f.parameters.size(); ++i)
    values.push_back(f.defaults[i - f.required]);
  // Runs after the filling, so values has one entry per parameter and the defaults are held to the
  // limits too; both limits are inclusive.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (values[i] < f.minimum[i] || values[i] > f.maximum[i])
      throw py::value_error(name + ": " + f.parameters[i] + " = " +
                            std::to_string(values[i]) + " outside " +
                            std::to_string(f.minimum[i]) + ".." +
                            std::to_string(f.maximum[i]));
  // Values can be within their own limits and still not fit together, so the combination is tested
  // last.
  if (!problems::is_instance(f, values))
    throw py::value_error(name + ": these values give no formula of the "
                                 "family");
  return values;
}

std::string generate(const std::string& name, const std::vector<long>& given) {
  const problems::family& f = family_named(name);
  // The result is dereferenced without a test, relying on values_of to have thrown for values that
  // give no formula.
  return *problems::generate(f, values_of(f, given));
}

std::string generate_clf(const std::string& name,
                         const std::vector<long>& given) {
  const problems::family& f = family_named(name);
  const std::vector<long> values = values_of(f, given);
  std::variant<problems::cl_problem, std::string> problem;
  {
    py::gil_scoped_release unlocked;
    problem = problems::generate_cl_problem(f, values);
  }
  if (auto* why = std::get_if<std::string>(&problem))
    throw py::value_error(*why);
  return problems::clf_text(std::get<problems::cl_problem>(problem));
}

py::list family_list() {
  py::list out;
  for (const problems::family& f : problems::families()) {
    std::vector<std::string> parameters(f.parameters.begin(),
                                        f.parameters.end());
    // Python receives these fields by position, so their order is part of the interface; defaults
    // has entries for the optional parameters only.
    out.append(py::make_tuple(f.name, parameters, f.minimum, f.maximum,
                              f.required, f.defaults, f.summary));
  }
  return out;
}

} // namespace

void bind_problems(py::module_& m) {
  m.def("examples", [] {
    const auto& all = embed::example_formulas();
    return std::vector<std::string>(all.begin(), all.end());
  });
  m.def("core_columns", &core_columns, py::arg("text"));
  m.def("translate_clf", &translate_clf, py::arg("text"),
        py::arg("agents") = 0);
  m.def("clf_of_formula", &clf_of_formula, py::arg("formula"));
  m.def("families", &family_list);
  m.def("generate", &generate, py::arg("family"), py::arg("values"));
  m.def("generate_clf", &generate_clf, py::arg("family"), py::arg("values"));
}

} // namespace vorn::python

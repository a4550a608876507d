/*
 * Parses formula text for Python and returns plain tuples, lists and strings, so no C++ formula
 * object crosses the boundary. parse builds the formulas in a factory that lives for one call, and
 * tree_of turns each into nested tuples with an explicit stack, taking a node's parts from
 * kind_name, operands_of and coalition_of. Text that does not read, or that nests too deeply,
 * comes back as a tuple starting with None instead of an exception.
 */
#include "formula/Agent_names.hpp"
#include "formula/Formula_factory.hpp"
#include "formula/Parser_formula.hpp"
#include "python/Bindings.hpp"

#include <pybind11/stl.h>
#include <string>
#include <utility>
#include <vector>

namespace vorn::python {
namespace {

namespace py = pybind11;

const char* kind_name(const formula& f) {
  switch (f.get_kind()) {
  case kind::Top:
    return "true";
  case kind::Prop:
    return "prop";
  case kind::Neg:
    return "not";
  case kind::And:
    return "and";
  case kind::Or:
    return "or";
  case kind::Next:
    return "next";
  case kind::Always:
    return "always";
  case kind::Until:
    // An until whose left side is true is shown as eventually; operands_of makes the same test and
    // drops that left side, so the two must change together.
    return f.left().is(kind::Top) ? "eventually" : "until";
  case kind::Implies: // display-only kinds: no stored formula has them
  case kind::Eventually:
    break;
  }
  return "?";
}

std::vector<formula> operands_of(const formula& f) {
  switch (f.get_kind()) {
  case kind::Top:
  case kind::Prop:
    return {};
  case kind::Neg:
  case kind::Next:
  case kind::Always:
    return {f.sub()};
  case kind::Until:
    if (f.left().is(kind::Top))
      return {f.right()};
    return {f.left(), f.right()};
  case kind::And:
  case kind::Or:
  case kind::Implies:
  case kind::Eventually:
    break;
  }
  return {f.left(), f.right()};
}

py::list coalition_of(const formula& f, const agent_names& names) {
  py::list agents;
  if (f.is(kind::Next) || f.is(kind::Always) || f.is(kind::Until))
    f.coalition().for_each([&](agent a) { agents.append(names.text_of(a)); });
  return agents;
}

// (kind, name, coalition, operands) for a formula and its operands, built
// without recursion so that any accepted depth converts.
py::tuple tree_of(const formula& root, const agent_names& names) {
  struct pending {
    formula f;
    std::vector<formula> operands;
    // Finished trees of the first operands, in order; its length is also the index of the operand
    // to convert next.
    py::list done;
  };
  std::vector<pending> stack;
  stack.push_back(pending{root, operands_of(root), py::list()});
  py::tuple result;
  while (!stack.empty()) {
    pending& top = stack.back();
    if (py::len(top.done) < top.operands.size()) {
      // A copy, because push_back may move the stack's storage and leave top dangling; top is not
      // used after the push.
      formula next = top.operands[py::len(top.done)];
      stack.push_back(pending{next, operands_of(next), py::list()});
      continue;
    }
    const formula& f = top.f;
    py::tuple node = py::make_tuple(
        kind_name(f),
        f.is(kind::Prop) ? py::str(std::string(f.name())) : py::str(""),
        coalition_of(f, names), py::tuple(top.done));
    // The node is complete before the pop, since f refers into the entry being removed.
    stack.pop_back();
    if (stack.empty())
      result = node;
    else
      stack.back().done.append(node);
  }
  return result;
}

// The formulas of a text of the extended language, as trees, and the
// agents' names; or (None, message, byte offset, message without the place)
// when it does not read.
py::tuple parse(const std::string& text,
                const std::vector<std::string>& agents) {
  formula_factory formulas;
  try {
    agent_names names;
    const formula_set set =
        parser_formula::parse_extended(text, formulas, agents, names);
    py::list trees;
    set.for_each([&](formula f) { trees.append(tree_of(f, names)); });
    return py::make_tuple(trees, names.names());
  } catch (const extended_reading_error& e) {
    return py::make_tuple(py::none(), e.what(), e.position, e.problem);
  } catch (const parser_formula::Nesting_limit& e) {
    // The end of the text serves as the offset and the message fills the last field too, which
    // keeps the four fields of a reading error.
    return py::make_tuple(py::none(), e.what(), text.size(), e.what());
  }
}

} // namespace

void bind_formula(py::module_& m) {
  m.def("parse", &parse, py::arg("text"), py::arg("agents"),
        "The formulas of a text of the extended language as trees.");
}

} // namespace vorn::python

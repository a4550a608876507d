#pragma once
// The parts of the extension vorn._vorn, each adding its names to the
// module. The package vorn (vorn/*.py) builds the public API on them.

#include "embed/Big_stack_workers.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Vorn_embed.hpp"

#include <optional>
#include <pybind11/pybind11.h>
#include <string>

namespace vorn::python {

// The big stacks that the module's functions decide and check on, kept
// while the process lives (both of embed::decision_stack_bytes).
struct kept_stacks {
  // Where the main thread decides: it must see Ctrl+C meanwhile.
  embed::big_stack_workers workers;
  // Where every other thread decides, and where models are checked.
  embed::big_stacks stacks;
  unsigned long main_thread = 0; // the ident of Python's main thread
};

// decide(), decide_all() (a list on several big-stack threads), the raw
// decision and the graphs of the exact engine.
void bind_decision(pybind11::module_& m, kept_stacks& kept);
// Model: game models, their JSON and DOT texts, the model checker.
void bind_model(pybind11::module_& m, kept_stacks& kept);
// The built-in formulas, cores, CL problems and the formula families.
void bind_problems(pybind11::module_& m);
// parse(): formulas of the extended language as trees.
void bind_formula(pybind11::module_& m);
// Spec files and the questions asked of them.
void bind_questions(pybind11::module_& m, kept_stacks& kept);

// A decision asked from Python, on the kept stacks: the main thread waits
// for it without the GIL and sees Ctrl+C (which stops it); another thread
// decides itself, without the GIL. Call with the GIL held.
embed::decision decide_for_python(kept_stacks& kept, std::string text,
                                  embed::decide_options options);

// The options of a decision asked from Python: engine "exact" or "fast",
// timeout in seconds (none: no limit). Raises ValueError for a bad one.
embed::decide_options options_of(const std::string& engine, bool model,
                                 bool graphs, std::optional<double> timeout);

} // namespace vorn::python

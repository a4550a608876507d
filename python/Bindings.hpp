#pragma once
// The parts of the extension vorn._vorn, each adding its names to the
// module. The package vorn (vorn/*.py) builds the public API on them.

#include "embed/Big_stack_workers.hpp"
#include "embed/Big_stacks.hpp"

#include <pybind11/pybind11.h>

namespace vorn::python {

// The big stacks that the module's functions decide and check on, kept
// while the process lives (both of embed::decision_stack_bytes).
struct kept_stacks {
  // Where the main thread decides: it must see Ctrl+C meanwhile.
  embed::big_stack_workers workers;
  // Where every other thread decides, and where models are checked.
  embed::big_stacks stacks;
};

// decide(), the raw decision and the graphs of the exact engine.
void bind_decision(pybind11::module_& m, kept_stacks& kept);
// Model: game models, their JSON and DOT texts, the model checker.
void bind_model(pybind11::module_& m, kept_stacks& kept);
// The built-in formulas, cores, CL problems and the formula families.
void bind_problems(pybind11::module_& m);

} // namespace vorn::python

#pragma once
// The parts of the extension vorn._vorn, each adding its names to the
// module. The package vorn (vorn/*.py) builds the public API on them.

#include <pybind11/pybind11.h>

namespace vorn::python {

// decide(), the raw decision and the graphs of the exact engine.
void bind_decision(pybind11::module_& m);
// Model: game models, their JSON and DOT texts, the model checker.
void bind_model(pybind11::module_& m);
// The built-in formulas, cores, CL problems and the formula families.
void bind_problems(pybind11::module_& m);
// parse(): formulas of the extended language as trees.
void bind_formula(pybind11::module_& m);

} // namespace vorn::python

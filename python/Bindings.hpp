#pragma once
// The parts of the extension vorn._vorn, each adding its names to the
// module. The package vorn (vorn/*.py) builds the public API on them.

#include "embed/Vorn_embed.hpp"

#include <optional>
#include <pybind11/pybind11.h>
#include <string>

namespace vorn::python {

// decide(), the raw decision and the graphs of the exact engine.
void bind_decision(pybind11::module_& m);
// Model: game models, their JSON and DOT texts, the model checker.
void bind_model(pybind11::module_& m);
// The built-in formulas, cores, CL problems and the formula families.
void bind_problems(pybind11::module_& m);
// parse(): formulas of the extended language as trees.
void bind_formula(pybind11::module_& m);
// Specification files and the questions asked of them.
void bind_questions(pybind11::module_& m);

// The options of a decision asked from Python: engine "exact" or "fast",
// timeout in seconds (none: no limit). Raises ValueError for a bad one.
embed::decide_options options_of(const std::string& engine, bool model,
                                 bool graphs, std::optional<double> timeout);

} // namespace vorn::python

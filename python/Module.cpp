#include "python/Bindings.hpp"

PYBIND11_MODULE(_vorn, m) {
  m.doc() = "VORN's library, as the package vorn uses it";
  vorn::python::bind_model(m); // decisions return models
  vorn::python::bind_decision(m);
  vorn::python::bind_problems(m);
  vorn::python::bind_formula(m);
  vorn::python::bind_questions(m);
}

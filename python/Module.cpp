#include "python/Bindings.hpp"

#include "embed/Vorn_embed.hpp"

PYBIND11_MODULE(_vorn, m) {
  m.doc() = "VORN's library, as the package vorn uses it";
  // Kept from call to call: Python threads that decide small formulas then
  // scale, where a big stack mapped per call would not. They are never
  // given back: a daemon thread may still decide on them while the
  // interpreter ends, and the process's end takes them.
  constexpr std::size_t bytes = vorn::embed::decision_stack_bytes;
  auto* kept = new vorn::python::kept_stacks{
      vorn::embed::big_stack_workers(bytes), vorn::embed::big_stacks(bytes),
      pybind11::module_::import("threading")
          .attr("main_thread")()
          .attr("ident")
          .cast<unsigned long>()};
  vorn::python::bind_model(m, *kept); // decisions return models
  vorn::python::bind_decision(m, *kept);
  vorn::python::bind_problems(m);
  vorn::python::bind_formula(m);
  vorn::python::bind_questions(m, *kept);
}

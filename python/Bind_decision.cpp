#include "embed/Memory_budget.hpp"
#include "embed/Vorn_embed.hpp"
#include "python/Bindings.hpp"
#include "python/Pending_decision.hpp"
#include "formats/Decision_record.hpp"
#include "formats/Dot_writer.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <pybind11/stl.h>
#include <stdexcept>

namespace vorn::python {
namespace {

namespace py = pybind11;

embed::engine engine_of(const std::string& name) {
  if (name == "exact")
    return embed::engine::exact;
  if (name == "fast") {
    if (!embed::fast_engine_available())
      throw py::value_error("the fast engine is not part of this build");
    return embed::engine::fast;
  }
  throw py::value_error("engine must be \"exact\" or \"fast\", not \"" + name +
                        "\"");
}

embed::language syntax_of(const std::string& name) {
  if (name == "extended")
    return embed::language::extended;
  if (name == "vorn")
    return embed::language::vorn;
  throw py::value_error("syntax must be \"extended\" or \"vorn\", not \"" +
                        name + "\"");
}

// A graph as plain values, for pickling: (vertices, edges), each a tuple.
py::tuple state_of(const embed::graph_snapshot& g) {
  py::list vertices, edges;
  for (const embed::graph_vertex& v : g.vertices)
    vertices.append(py::make_tuple(v.name, v.kind == embed::vertex_kind::state,
                                   v.inconsistent, v.formulae, v.initial));
  for (const embed::graph_edge& e : g.edges)
    edges.append(py::make_tuple(e.source, e.target, e.moves, e.move_count));
  return py::make_tuple(vertices, edges);
}

embed::graph_snapshot graph_of_state(const py::tuple& state) {
  if (state.size() != 2)
    throw std::runtime_error("not the state of a vorn graph");
  embed::graph_snapshot g;
  for (py::handle h : state[0].cast<py::list>()) {
    auto t = h.cast<py::tuple>();
    embed::graph_vertex v;
    v.name = t[0].cast<std::string>();
    v.kind = t[1].cast<bool>() ? embed::vertex_kind::state
                               : embed::vertex_kind::prestate;
    v.inconsistent = t[2].cast<bool>();
    v.formulae = t[3].cast<std::string>();
    v.initial = t[4].cast<bool>();
    g.vertices.push_back(std::move(v));
  }
  for (py::handle h : state[1].cast<py::list>()) {
    auto t = h.cast<py::tuple>();
    embed::graph_edge e;
    e.source = t[0].cast<std::size_t>();
    e.target = t[1].cast<std::size_t>();
    e.moves = t[2].cast<std::string>();
    e.move_count = t[3].cast<std::size_t>();
    g.edges.push_back(std::move(e));
  }
  return g;
}

void bind_graph(py::module_& m) {
  py::class_<embed::graph_vertex>(m, "Vertex",
                                  "A vertex of a pre-tableau or tableau.")
      .def_readonly("name", &embed::graph_vertex::name)
      .def_property_readonly("kind",
                             [](const embed::graph_vertex& v) {
                               return v.kind == embed::vertex_kind::state
                                          ? "state"
                                          : "prestate";
                             })
      .def_readonly("inconsistent", &embed::graph_vertex::inconsistent)
      .def_readonly("formulae", &embed::graph_vertex::formulae)
      .def_readonly("initial", &embed::graph_vertex::initial)
      .def("__repr__", [](const embed::graph_vertex& v) {
        return "<Vertex " + v.name + ": " + v.formulae + ">";
      });
  py::class_<embed::graph_edge>(m, "Edge",
                                "An edge of a pre-tableau or "
                                "tableau (indices of vertices).")
      .def_readonly("source", &embed::graph_edge::source)
      .def_readonly("target", &embed::graph_edge::target)
      .def_readonly("moves", &embed::graph_edge::moves)
      .def_readonly("move_count", &embed::graph_edge::move_count)
      .def("__repr__", [](const embed::graph_edge& e) {
        return "<Edge " + std::to_string(e.source) + " -> " +
               std::to_string(e.target) +
               (e.moves.empty() ? "" : " " + e.moves) + ">";
      });
  py::class_<embed::graph_snapshot>(
      m, "Graph",
      "A pre-tableau or tableau: vertices in the order of the listing of "
      "vorn -v (prestates, then states), edges by source.")
      .def_readonly("vertices", &embed::graph_snapshot::vertices)
      .def_readonly("edges", &embed::graph_snapshot::edges)
      .def(
          "to_dot",
          [](const embed::graph_snapshot& g, std::string_view name) {
            return formats::dot_of_graph(g, name);
          },
          py::arg("name") = "tableau", "The graph in Graphviz's DOT language.")
      .def("__len__",
           [](const embed::graph_snapshot& g) { return g.vertices.size(); })
      .def("__repr__",
           [](const embed::graph_snapshot& g) {
             return "<Graph: " + std::to_string(g.vertices.size()) +
                    " vertices, " + std::to_string(g.edges.size()) + " edges>";
           })
      .def(py::pickle(&state_of, &graph_of_state));
}

// The raw decision: its record in the JSON form (formats/Decision_record),
// which vorn.Decision reads, beside the graphs and the model.
void bind_raw_decision(py::module_& m) {
  py::class_<embed::decision>(m, "_Decision")
      .def_property_readonly("record",
                             [](const embed::decision& d) {
                               return formats::record_json(
                                   formats::record_of(d, false));
                             })
      .def_readonly("pretableau", &embed::decision::pretableau)
      .def_readonly("tableau", &embed::decision::tableau)
      .def_property_readonly(
          "model",
          [](const embed::decision& d) -> std::optional<model::game_model> {
            if (!d.model)
              return std::nullopt;
            return d.model->model;
          });
}

} // namespace

embed::decide_options options_of(const std::string& engine, bool model,
                                 bool graphs, std::optional<double> timeout) {
  embed::decide_options o;
  o.which = engine_of(engine);
  o.with_model = model;
  o.with_graphs = graphs;
  if (timeout) {
    if (!(*timeout > 0)) // NaN too
      throw py::value_error("timeout must be a positive number of seconds");
    // Beyond a century (inf included) there is no deadline: the clock's
    // nanoseconds would overflow past about 292 years.
    constexpr double century_seconds = 100 * 365.25 * 24 * 3600;
    if (*timeout < century_seconds)
      o.deadline =
          std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(*timeout));
  }
  return o;
}

// memory= of decide: the decision's budget in bytes.
void set_memory_budget(embed::decide_options& o,
                       std::optional<long long> memory) {
  if (!memory)
    return;
  if (*memory <= 0)
    throw py::value_error("memory must be a positive number of bytes");
  if (!embed::memory_budget_available())
    throw py::value_error("this build cannot count a decision's memory");
  o.memory_budget = static_cast<std::size_t>(*memory);
}

embed::decision decide_for_python(kept_stacks& kept, std::string text,
                                  embed::decide_options options) {
  // Only the main thread handles signals: another thread has no Ctrl+C to
  // see while it waits, so it decides itself.
  if (PyThread_get_thread_ident() != kept.main_thread)
    return without_gil([&] { return embed::decide(kept.stacks, text, options); });
  return decide_interruptibly(kept.workers, std::move(text), std::move(options));
}

void bind_decision(py::module_& m, kept_stacks& kept) {
  bind_graph(m);
  bind_raw_decision(m);
  m.def(
      "decide",
      [&kept](std::string text, const std::string& engine, bool model,
              bool graphs, std::optional<double> timeout,
              const std::string& syntax, std::optional<long long> memory) {
        embed::decide_options options =
            options_of(engine, model, graphs, timeout);
        options.syntax = syntax_of(syntax);
        set_memory_budget(options, memory);
        return decide_for_python(kept, std::move(text), std::move(options));
      },
      py::arg("text"), py::arg("engine") = "exact", py::arg("model") = false,
      py::arg("graphs") = false, py::arg("timeout") = py::none(),
      py::arg("syntax") = "extended", py::arg("memory") = py::none(),
      "Decides text without the GIL; Ctrl+C asks the decision to stop.");
  m.def("fast_engine_available", &embed::fast_engine_available);
}

} // namespace vorn::python

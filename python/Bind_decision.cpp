/*
 * Exposes the decision procedure and its graphs to Python. Keyword arguments are checked and
 * turned into decide_options, the decision runs through decide_for_python for one text or
 * decide_all_interruptibly for many, and fields_of flattens each result into a tuple of plain
 * values. Bad arguments raise ValueError before a decision starts. The registered functions share
 * the kept stacks and workers, which belong to the caller of bind_decision.
 */
#include "embed/Memory_budget.hpp"
#include "embed/Vorn_embed.hpp"
#include "python/Bindings.hpp"
#include "python/Decision_batch.hpp"
#include "python/Pending_decision.hpp"
#include "formats/Dot_writer.hpp"

#include <chrono>
#include <cmath>
#include <optional>
#include <pybind11/stl.h>
#include <stdexcept>

namespace vorn::python {
namespace {

namespace py = pybind11;

// An unknown name and a fast engine left out of the build both raise ValueError here, so neither
// gets as far as a decision.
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

// memory= of decide: the decision's budget in bytes.
void set_memory_budget(embed::decide_options& o,
                       std::optional<long long> memory) {
  if (!memory)
    return;
  // Checked while the number is still signed: cast to size_t, -1 would become a huge budget.
  // Without memory= the options keep their own default.
  if (*memory <= 0)
    throw py::value_error("memory must be a positive number of bytes");
  if (!embed::memory_budget_available())
    throw py::value_error("this build cannot count a decision's memory");
  o.memory_budget = static_cast<std::size_t>(*memory);
}

// A graph as plain values, for pickling: (vertices, edges), each a tuple.
py::tuple state_of(const embed::graph_snapshot& g) {
  // The kind is stored as a bool, true for a state. graph_of_state reads the fields by position,
  // so a change in their order or number must be made in both functions.
  py::list vertices, edges;
  for (const embed::graph_vertex& v : g.vertices)
    vertices.append(py::make_tuple(v.name, v.kind == embed::vertex_kind::state,
                                   v.inconsistent, v.formulae, v.initial));
  for (const embed::graph_edge& e : g.edges)
    edges.append(py::make_tuple(e.source, e.target, e.moves, e.move_count));
  return py::make_tuple(vertices, edges);
}

embed::graph_snapshot graph_of_state(const py::tuple& state) {
  // Only the outer shape is tested here; a field of an unsuitable type makes its cast below throw.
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

// Python gets read-only attributes, with the kind as a word instead of the enum value. Of these
// classes only Graph defines pickling; its vertices and edges travel as tuples inside its state.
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

// A message as Python text: a byte that is not UTF-8 (a message may quote
// one of the text's) becomes U+FFFD, as in the decision's JSON record.
py::str text_of(const std::string& message) {
  // pybind11's own conversion of a std::string raises an error for bytes that are not UTF-8, so
  // the text is decoded by hand. The call returns a new reference, which reinterpret_steal takes
  // over; null means that Python has already set the error to throw.
  PyObject* text = PyUnicode_DecodeUTF8(
      message.data(), static_cast<Py_ssize_t>(message.size()), "replace");
  if (text == nullptr)
    throw py::error_already_set();
  return py::reinterpret_steal<py::str>(text);
}

// A decision as the plain values that vorn.Decision is made of, in one
// step: (verdict, engine, seconds, counts, times, figures, pretableau,
// tableau, model, certified, model_problem, failure, error_message), with
// the exact engine's counts and times or the fast engine's figures as
// tuples (None for the other engine), the graphs only when asked for, and
// failure (kind, byte offset) for a text that did not read.
py::tuple fields_of(embed::decision d, bool graphs) {
  // d is taken by value so that its graphs and model can be moved into Python objects. The result
  // has no field names, so whoever unpacks it depends on the position of each value.
  const bool exact = d.used == embed::engine::exact;
  const py::object none = py::none();
  // Gives None unless graphs were asked for and the exact engine ran, which keeps a graph that was
  // not supplied apart from an empty one.
  auto graph = [&](embed::graph_snapshot& g) {
    return graphs && exact ? py::cast(std::move(g)) : none;
  };
  const embed::graph_counts& c = d.counts;
  const embed::phase_times& t = d.times;
  const embed::fast_figures& f = d.figures;
  py::object counts = none, times = none, figures = none;
  if (exact) {
    counts = py::make_tuple(c.pretableau_prestates, c.pretableau_states,
                            c.tableau_prestates, c.tableau_states);
    times = py::make_tuple(t.construction, t.prestate_elimination,
                           t.state_elimination);
  } else {
    figures = py::make_tuple(f.prestates, f.states, f.sat_calls, f.cache_hits,
                             f.eliminated, f.learnt, f.rounds);
  }
  py::object model = none, certified = none, failure = none;
  // certified stays None without a model, so that False can only mean a model that was not
  // certified.
  if (d.model) {
    model = py::cast(std::move(d.model->model));
    certified = py::bool_(d.model->certified);
  }
  if (d.failure)
    failure = py::make_tuple(embed::reading_failure_name(d.failure->kind),
                             d.failure->offset);
  return py::make_tuple(embed::verdict_name(d.outcome),
                        embed::engine_name(d.used), d.seconds, counts, times,
                        figures, graph(d.pretableau), graph(d.tableau), model,
                        certified, text_of(d.model_problem), failure,
                        text_of(d.error_message));
}

// A decision that a question made, for vorn.Answer: its fields.
void bind_raw_decision(py::module_& m) {
  // fields_of consumes its argument, so fields hands it a copy; the decision stays whole and can
  // be asked again, with or without the graphs.
  py::class_<embed::decision>(m, "_Decision")
      .def("fields", [](const embed::decision& d, bool graphs) {
        return fields_of(d, graphs);
      });
}

// The duration of a timeout in seconds; none beyond a century (inf
// included): the clock's nanoseconds would overflow past about 292 years.
std::optional<std::chrono::steady_clock::duration>
timeout_of(std::optional<double> seconds) {
  if (!seconds)
    return std::nullopt;
  if (!(*seconds > 0)) // NaN too
    throw py::value_error("timeout must be a positive number of seconds");
  // A century is 3155760000 seconds, about 3.2e18 nanoseconds, which fits a signed 64-bit count
  // (up to about 9.2e18) and leaves room to add the current time. The comparison must come before
  // the cast, since converting a double too large for the integer type is undefined.
  constexpr double century_seconds = 100 * 365.25 * 24 * 3600;
  if (*seconds >= century_seconds)
    return std::nullopt;
  return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(*seconds));
}

// The options that decide and decide_all share (the timeout apart).
embed::decide_options shared_options(const std::string& engine, bool model,
                                     bool graphs, const std::string& syntax,
                                     std::optional<long long> memory) {
  // No timeout is passed on, because the two callers count it differently: decide sets one
  // deadline, while decide_all hands over the duration so that each decision can start its own.
  embed::decide_options o = options_of(engine, model, graphs, std::nullopt);
  o.syntax = syntax_of(syntax);
  set_memory_budget(o, memory);
  return o;
}

std::size_t threads_of(long long threads) {
  // Tested before the cast, which would turn -1 into a huge count.
  if (threads < 1)
    throw py::value_error("threads must be at least 1");
  return static_cast<std::size_t>(threads);
}

void bind_decide(py::module_& m, kept_stacks& kept) {
  m.def(
      "decide",
      [&kept](std::string text, const std::string& engine, bool model,
              bool graphs, std::optional<double> timeout,
              const std::string& syntax, std::optional<long long> memory) {
        // The engine, syntax and memory are checked before the clock is read. The deadline is a
        // point in time, so whatever passes between setting it and the start of the decision
        // counts against the timeout.
        embed::decide_options options =
            shared_options(engine, model, graphs, syntax, memory);
        if (auto duration = timeout_of(timeout))
          options.deadline = std::chrono::steady_clock::now() + *duration;
        return fields_of(
            decide_for_python(kept, std::move(text), std::move(options)),
            graphs);
      },
      py::arg("text"), py::arg("engine") = "exact", py::arg("model") = false,
      py::arg("graphs") = false, py::arg("timeout") = py::none(),
      py::arg("syntax") = "extended", py::arg("memory") = py::none(),
      "Decides text without the GIL and returns the decision's fields; "
      "Ctrl+C asks the decision to stop.");
}

void bind_decide_all(py::module_& m, kept_stacks& kept) {
  m.def(
      "decide_all",
      [&kept](std::vector<std::string> texts, const std::string& engine,
              bool model, bool graphs, std::optional<double> timeout,
              const std::string& syntax, std::optional<long long> memory,
              long long threads, const py::function& convert) {
        // The results arrive in input order, so the length of the list before the append is the
        // index of the current text, 0 for the first. The callback works on Python objects and
        // must be called with the GIL held; an exception from convert is thrown out of it into
        // decide_all_interruptibly.
        py::list converted;
        decide_all_interruptibly(
            kept.workers, kept.stacks, std::move(texts),
            shared_options(engine, model, graphs, syntax, memory),
            timeout_of(timeout), threads_of(threads),
            [&](embed::decision d) {
              converted.append(convert(converted.size(), fields_of(std::move(d), graphs)));
            });
        return converted;
      },
      py::arg("texts"), py::arg("engine"), py::arg("model"), py::arg("graphs"),
      py::arg("timeout"), py::arg("syntax"), py::arg("memory"),
      py::arg("threads"), py::arg("convert"),
      "Decides every text on `threads` big-stack threads and returns "
      "convert(i, fields of decision i) in input order, each called while "
      "the threads decide the texts after it; each decision's timeout "
      "counts from its start. Ctrl+C stops them all.");
}

} // namespace

// Syntax and memory stay at the defaults of decide_options; shared_options sets them afterwards.
// With a timeout the deadline counts from this call, not from the start of the decision.
embed::decide_options options_of(const std::string& engine, bool model,
                                 bool graphs, std::optional<double> timeout) {
  embed::decide_options o;
  o.which = engine_of(engine);
  o.with_model = model;
  o.with_graphs = graphs;
  if (auto duration = timeout_of(timeout))
    o.deadline = std::chrono::steady_clock::now() + *duration;
  return o;
}

// Both paths return only when the decision is made. A thread other than the main one runs it
// itself with the GIL released, so text and options can be captured by reference; the main thread
// hands them to the workers by move and stays free to notice Ctrl+C.
embed::decision decide_for_python(kept_stacks& kept, std::string text,
                                  embed::decide_options options) {
  // Only the main thread handles signals: another thread has no Ctrl+C to
  // see while it waits, so it decides itself.
  if (PyThread_get_thread_ident() != kept.main_thread)
    return without_gil([&] { return embed::decide(kept.stacks, text, options); });
  return decide_interruptibly(kept.workers, std::move(text), std::move(options));
}

// The functions registered here hold a reference to kept, so it must outlive them. bind_graph
// registers the class that fields_of needs when it casts a graph to Python.
void bind_decision(py::module_& m, kept_stacks& kept) {
  bind_graph(m);
  bind_raw_decision(m);
  bind_decide(m, kept);
  bind_decide_all(m, kept);
  m.def("fast_engine_available", &embed::fast_engine_available);
}

} // namespace vorn::python

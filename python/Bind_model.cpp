/*
 * Exposes game models to Python through the classes State and Model, with readers and writers for
 * JSON and ISPL, a DOT writer and a model check for a formula. Python gets states as state_view
 * copies, in which proposition indices are already resolved to names. Writing ISPL and checking
 * run with the GIL released and use the kept stacks; their results become Python objects after it
 * is taken back. Model errors from the readers and the ISPL writer become ValueError, while check
 * returns its error as data.
 */
#include "embed/Model_check.hpp"
#include "model/Game_model.hpp"
#include "model/Model_ispl.hpp"
#include "model/Model_json.hpp"
#include "python/Bindings.hpp"
#include "report/Failure_messages.hpp"
#include "formats/Model_dot.hpp"

#include <pybind11/stl.h>
#include <string>
#include <vector>

namespace vorn::python {
namespace {

namespace py = pybind11;

// A state as Python sees it: its true propositions by name.
struct state_view {
  std::size_t index = 0;
  std::string name;
  std::vector<std::string> propositions;
  std::vector<std::uint64_t> moves;
  std::vector<model::state_index> next;
};

state_view view_of(const model::game_model& m, model::state_index s) {
  // at() throws std::out_of_range for an index past the end, which pybind11 raises as IndexError;
  // Model.state relies on this.
  const model::model_state& st = m.states.at(s);
  state_view v{s, st.name, {}, st.moves, st.next};
  for (std::size_t p : st.true_propositions)
    v.propositions.push_back(m.propositions[p]);
  return v;
}

// The successor of state s under a move vector (one move per agent).
model::state_index successor(const model::game_model& m, model::state_index s,
                             const std::vector<std::uint64_t>& vector) {
  const model::model_state& st = m.states.at(s);
  if (vector.size() != st.moves.size())
    throw py::value_error("a move vector of state " + std::to_string(s) +
                          " has " + std::to_string(st.moves.size()) +
                          " moves, one per agent");
  // The vector is read as a mixed-radix number, the first agent's move most significant. With move
  // counts 2 and 3, the vector (1, 2) gives 0 * 2 + 1 = 1, then 1 * 3 + 2 = 5, the last of six
  // successors.
  std::size_t index = 0;
  for (std::size_t i = 0; i < vector.size(); ++i) {
    // Moves count from 0. Without this test a move that is too large could select another vector's
    // successor: with counts 2 and 3, (0, 3) would give 3, the index of (1, 0).
    if (vector[i] >= st.moves[i])
      throw py::value_error("agent " + std::to_string(m.agents[i]) + " has " +
                            std::to_string(st.moves[i]) + " moves in state " +
                            std::to_string(s));
    index = index * st.moves[i] + vector[i];
  }
  return st.next[index];
}

// Also the restoring half of Model's pickle support, whose saved state is the text of
// write_model_json, so the reader must accept what that writer produces.
model::game_model read_json(const std::string& text) {
  try {
    return model::read_model_json(text);
  } catch (const model::model_error& e) {
    throw py::value_error(e.what());
  }
}

model::game_model read_ispl(const std::string& text) {
  try {
    return model::read_model_ispl(text);
  } catch (const model::model_error& e) {
    throw py::value_error(e.what());
  }
}

// The package has checked that the text reads and names no agent the model
// lacks: what remains is a proposition that ISPL cannot name. Reading and
// writing the formulas recurse once per nesting level: on a big stack.
std::string to_ispl(embed::big_stacks& stacks, const model::game_model& m,
                    const std::string& text) {
  std::string ispl, fault;
  {
    // No Python object may be touched while the GIL is released; the block works on C++ values
    // only, and other Python threads can run meanwhile.
    py::gil_scoped_release unlocked;
    stacks.run([&] {
      try {
        ispl = text.empty() ? model::write_model_ispl(m)
                            : model::write_model_ispl_with(m, text);
      } catch (const model::model_error& e) {
        // Kept as text and raised below, once the job has left the big stack and the GIL is held
        // again.
        fault = e.what();
      }
    });
  }
  if (!fault.empty())
    throw py::value_error(fault);
  return ispl;
}

// (states where the text holds, error message, error position): the
// package turns errors into its exceptions.
py::tuple check(embed::big_stacks& stacks, const model::game_model& m,
                const std::string& text) {
  // Declared outside the block so that the result outlives it and the Python tuple is built with
  // the GIL held.
  embed::model_check c;
  {
    py::gil_scoped_release unlocked;
    c = embed::check_model(stacks, m, text);
  }
  std::vector<model::state_index> states;
  // Turns the flags per state into the indices of the set ones: true, false, true gives 0 and 2.
  for (std::size_t s = 0; s < c.holds.size(); ++s)
    if (c.holds[s])
      states.push_back(s);
  return py::make_tuple(states, c.error_message,
                        embed::text_error_offset(c.failure));
}

} // namespace

// State is registered first so that the signatures pybind11 generates for Model can show its
// Python name. The methods _to_ispl and _check capture kept by reference, so it must outlive them.
void bind_model(py::module_& m, kept_stacks& kept) {
  m.attr("unexpected_failure") = report::unexpected_failure;
  py::class_<state_view>(m, "State", "A state of a game model.")
      .def_readonly("index", &state_view::index)
      .def_readonly("name", &state_view::name)
      .def_readonly("propositions", &state_view::propositions,
                    "The propositions true in the state.")
      .def_readonly("moves", &state_view::moves,
                    "The number of moves of each agent.")
      .def_readonly("next", &state_view::next,
                    "The successor of each move vector, the first agent's "
                    "move most significant.")
      .def("__repr__", [](const state_view& v) {
        std::string truths;
        for (const std::string& p : v.propositions)
          truths += (truths.empty() ? "" : ", ") + p;
        return "<State " + std::to_string(v.index) + " " + v.name + ": {" +
               truths + "}>";
      });

  py::class_<model::game_model>(
      m, "Model",
      "A finite concurrent game model: states, propositions, moves. The "
      "package adds check() and its picture.")
      .def_readonly("agents", &model::game_model::agents)
      .def_readonly("agent_names", &model::game_model::agent_names,
                    "The agents' names when the spec named them "
                    "(one per agent), else empty.")
      .def_readonly("propositions", &model::game_model::propositions)
      .def_readonly("initial", &model::game_model::initial)
      .def_property_readonly("states",
                             [](const model::game_model& g) {
                               // Each access builds a new list of copies, so a loop should read
                               // the property once or call state() for single states.
                               std::vector<state_view> out;
                               for (std::size_t s = 0; s < g.states.size(); ++s)
                                 out.push_back(view_of(g, s));
                               return out;
                             })
      .def("state", &view_of, py::arg("index"))
      .def("successor", &successor, py::arg("state"), py::arg("moves"),
           "The state reached from `state` when the agents play `moves`, "
           "one move per agent in the order of agents.")
      .def("__len__",
           [](const model::game_model& g) { return g.states.size(); })
      .def("to_json", &model::write_model_json,
           "The model as a JSON text, in the format vorn-mc reads.")
      .def_static("from_json", &read_json, py::arg("text"),
                  "Reads a model written in the format of vorn-mc; a "
                  "ValueError names the place of a fault.")
      .def_static("from_ispl", &read_ispl, py::arg("text"),
                  "Reads a model written by to_ispl (or vorn-check --model); "
                  "a ValueError names the line of a fault.")
      .def(
          "_to_ispl",
          [&kept](const model::game_model& g, const std::string& text) {
            return to_ispl(kept.stacks, g, text);
          },
          py::arg("formula"))
      .def("to_dot", &formats::dot_of_model, py::arg("name") = "model",
           "The model in Graphviz's DOT language.")
      .def(
          "_check",
          [&kept](const model::game_model& g, const std::string& text) {
            return check(kept.stacks, g, text);
          },
          py::arg("formula"))
      .def(py::pickle(&model::write_model_json, &read_json));
}

} // namespace vorn::python

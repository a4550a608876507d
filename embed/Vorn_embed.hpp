#pragma once
// Embedding VORN: decide one formula text and get the verdict, the sizes of
// both graphs, the processor time of each phase and a plain copy of both
// graphs, without any console output.
//
// Two engines decide (decide_options::which):
// - exact: the tableau of the vorn program, with its counts, phase times and
//   graphs. Its cost grows with every disjunction and every move vector.
// - fast: a SAT-based search for the same verdict over the same logic; it
//   has no tableau to count or show, and reports its own figures instead;
//   it builds models too.
//   Use it for large formulas and for coalition-logic problems.
//
// Threads, memory and stopping:
// - decide() may be called from any number of threads at once. Each
//   decision owns all its memory (its formulas, sets, graphs and tables) and
//   gives it back before decide() returns: a process that decides formula
//   after formula stays the same size.
// - A decision stops soon after a stop is requested (decide_options::stop,
//   should_stop) or its deadline passes, and its verdict is then
//   verdict::stopped, never a guess.
// - decide() runs the decision on the calling thread, moved onto a stack of
//   512 MiB (the reader and the printers recurse once per nesting level):
//   one of the given big_stacks, kept from call to call, or else one mapped
//   for the call. When no such stack can be had (a tight address-space
//   limit), it runs on the caller's own stack. Times are the processor time
//   of the calling thread.
// - Memory exhaustion during the decision ends it with verdict::memory (its
//   error_message is the unexpected-error message the vorn program prints);
//   it is not a crash.

#include "control/Stop_token.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Formula_reader.hpp"
#include "model/Final_tableau.hpp"
#include "model/Game_model.hpp"
#include "solver/Fast_figures.hpp"
#include "tableau/Vertex_kind.hpp"

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::embed {

// stopped: a stop request or the deadline ended the decision before its
// verdict (see decide_options); memory: the memory ran out first (its
// budget, decide_options::memory_budget, or an address-space limit), and
// the decision gave its memory back. Neither is a guess at the verdict.
enum class verdict { satisfiable, unsatisfiable, error, stopped, memory };

// "satisfiable", "unsatisfiable", "error", "stopped" or "memory".
const char* verdict_name(verdict v);

using vorn::vertex_kind;

struct graph_vertex {
  std::string name;            // "P0", "S3", ...
  vertex_kind kind = vertex_kind::state;
  bool inconsistent = false;   // only a state can be inconsistent
  std::string formulae;        // the formula set in line notation
  bool initial = false;        // the initial prestate P0
};

struct graph_edge {
  std::size_t source = 0;      // index into graph_snapshot::vertices
  std::size_t target = 0;
  std::string moves;           // move vectors, "(0,1)(1,1)"; empty from a prestate
  std::size_t move_count = 0;  // the number of move vectors; 0 from a prestate
};

// Vertices in the order of the listing of "vorn -v" (prestates, then
// states, each by number); edges by source, in the listing's order.
struct graph_snapshot {
  std::vector<graph_vertex> vertices;
  std::vector<graph_edge> edges;
};

struct graph_counts {
  std::size_t pretableau_prestates = 0;
  std::size_t pretableau_states = 0;
  std::size_t tableau_prestates = 0;
  std::size_t tableau_states = 0;
};

// Processor seconds of the deciding thread spent in each phase (not
// cumulative): reading the text and building the pre-tableau, prestate
// elimination, state elimination.
struct phase_times {
  double construction = 0;
  double prestate_elimination = 0;
  double state_elimination = 0;
};

// A game model of a satisfiable formula, built from the exact engine's final
// tableau or the fast engine's explored graph and shrunk
// (model/Model_builder.hpp), and what the model checker says of it.
struct model_outcome {
  model::game_model model;
  std::size_t states_before_shrinking = 0;
  bool certified = false; // the formula holds at the model's initial state
  double seconds = 0;     // processor time to build, shrink and check
};

// A vertex that elimination removed, and why (exact engine).
struct eliminated_vertex {
  std::string vertex;  // its name in the listing of "vorn -v": "P3", "S7"
  std::string phase;   // "prestate elimination" or "state elimination"
  std::size_t round = 1; // 1 in prestate elimination; 1, 2, ... after it
  std::string rule;    // "prestate", "E2" or "E3"
  std::string reason;  // one sentence about the tableau
};

enum class engine { exact, fast };

// The language of a text: vorn's own, or the extended one (agents by name,
// the field's spellings, true and false, CTL's path forms).
enum class language { vorn, extended };

// "exact" or "fast".
const char* engine_name(engine e);

// Whether this build has the fast engine (a WebAssembly build may not).
bool fast_engine_available();

// What the fast engine did.
using fast_figures = solver::figures;

struct decision {
  engine used = engine::exact;
  verdict outcome = verdict::error;
  // For verdict::error: the message vorn prints, without its "Error : "
  // prefix, e.g. "a problem has occurred during parsing. Please check your
  // formula."
  std::string error_message;
  // For a text that cannot be read: what went wrong and where. Empty for
  // every other outcome.
  std::optional<reading_failure> failure;
  graph_counts counts;         // exact engine; zero after an error
  phase_times times;           // exact engine; zero after an error
  fast_figures figures;        // fast engine; zero after an error
  double seconds = 0;          // processor seconds of the whole decision
  graph_snapshot pretableau;   // empty unless asked for, and after an error
  graph_snapshot tableau;
  // With decide_options::with_explanation (exact engine): every vertex
  // removed, in the order of removal; the pre-tableau's vertices that the
  // tableau lacks, each once.
  std::vector<eliminated_vertex> eliminated;
  // With decide_options::with_model and a satisfiable verdict: the model,
  // or else why none could be built (model_problem).
  std::optional<model_outcome> model;
  std::string model_problem;
  // The extended language with named agents: agent_names[k] is agent k + 1,
  // and every text above (the graphs, the reasons) shows the names.
  std::vector<std::string> agent_names;
};

struct decide_options {
  bool with_graphs = false;    // copying large graphs costs time and memory
  bool with_model = false;     // build and check a model when satisfiable
  bool with_explanation = false; // the elimination trace (decision::eliminated)
  // Builds the model from the final tableau (either engine's); empty:
  // model::build_model. A test may give a faulty one: the model is checked
  // all the same.
  std::function<model::game_model(const model::final_tableau&)> model_builder =
      nullptr;
  // The moves text of an edge ends after the first vector that takes it past
  // this many characters (move_count still counts them all): with many
  // agents a state has millions of move vectors, whose text takes long to
  // write and much memory to keep.
  std::size_t moves_text_limit = std::numeric_limits<std::size_t>::max();
  engine which = engine::exact;
  language syntax = language::vorn;
  // The extended language: the agents of the spec, in order (names
  // or numbers as written); when given, no other agent may occur, and all of
  // them count for the E forms.
  std::vector<std::string> declared_agents = {};
  // Stopping: the decision ends with verdict::stopped soon after a stop is
  // requested through this token, after should_stop (polled from the
  // deciding thread, so it must be cheap and thread-safe) answers true, or
  // once the steady clock passes the deadline.
  stop_token stop = {}; // std::stop_token where the library has it
  std::function<bool()> should_stop = nullptr;
  std::optional<std::chrono::steady_clock::time_point> deadline = {};
  // The bytes of heap the decision may take; 0: no budget. A decision
  // whose heap grows past it ends soon after with verdict::memory, its
  // memory given back (see embed/Memory_budget.hpp for how it is counted).
  std::size_t memory_budget = 0;
};

// The 42 example formulas of vorn's menu, in menu order (number 1 first).
const std::array<const char*, 42>& example_formulas();

// Decides the formula set written in text (the input syntax of vorn).
// Never throws. The fast engine reads the text with the same grammar and
// fails with the same messages.
decision decide(std::string_view text, const decide_options& options = {});

// The stack decide() gives the thread it decides on.
inline constexpr std::size_t decision_stack_bytes = std::size_t{1} << 29;

// decide() on one of stacks, which must be of decision_stack_bytes: a
// caller that decides formula after formula, from one thread or many, keeps
// the big stacks from call to call.
decision decide(big_stacks& stacks, std::string_view text,
                const decide_options& options = {});

// decide() on the calling thread's own stack, for a caller that made a
// thread with a stack of decision_stack_bytes itself (to wait for it in its own way):
// one thread fewer for each decision.
decision decide_on_calling_thread(std::string_view text,
                                  const decide_options& options = {});

} // namespace vorn::embed

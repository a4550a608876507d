#include "embed/Vorn_embed.hpp"

#include "construction/Vertex_state.hpp"
#include "driver/Vorn.hpp"
#include "formula/Lexer_formula.hpp"
#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"
#include "tableau/Global.hpp"

#include <cstdlib>
#include <exception>
#include <pthread.h>
#include <sstream>
#include <unordered_map>

namespace vorn::embed {
namespace {

// The messages of the vorn program, without their "Error : " prefix.
const char* const lexing_message = Vorn::lexing_failure;
const char* const parsing_message = Vorn::parsing_failure;
const char* const unexpected_message = Vorn::unexpected_failure;

// The one place that reads the tableau graphs: vertex kinds, consistency,
// formula sets and edge labels, as the listing of "vorn -v" shows them.
// Counts vertices always; copies the graph only when `copy` is set.
void snapshot(const tableau_graph& g, bool copy, std::size_t& prestates,
              std::size_t& states, graph_snapshot& out) {
  g.for_each_vertex([&](vertex_id v) {
    (Global::vertex_of(v).kind == "Prestate" ? prestates : states) += 1;
  });
  if (!copy)
    return;
  const auto order = Pretty_printer::sort_vertex_graph(g);
  std::unordered_map<vertex_id, std::size_t> index;
  for (const auto& [name, v] : order) {
    const vertex& rec = Global::vertex_of(v);
    index.emplace(v, out.vertices.size());
    graph_vertex gv;
    gv.name = rec.name;
    gv.kind = rec.is_state() ? vertex_kind::state : vertex_kind::prestate;
    // The listing shows consistency for states only.
    gv.inconsistent = rec.is_state() && rec.inconsistant;
    gv.formulae = Pretty_printer::string_of_formulae_line(rec.formulae);
    gv.initial = rec.name == "P0";
    out.vertices.push_back(std::move(gv));
  }
  for (const auto& entry : order) {
    const vertex_id v = entry.second;
    const vertex& rec = Global::vertex_of(v);
    g.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      graph_edge ge;
      ge.source = index.at(v);
      ge.target = index.at(e.dest);
      // Only the edges of a state carry move vectors.
      if (rec.kind == "State")
        ge.moves = Pretty_printer::string_of_movecs(*e.lab, "line");
      out.edges.push_back(std::move(ge));
    });
  }
}

// The time printed after `label` in the phase lines of the decision.
double time_after(const std::string& lines, std::string_view label) {
  std::size_t at = lines.find(label);
  if (at == std::string::npos)
    return 0;
  return std::strtod(lines.c_str() + at + label.size(), nullptr);
}

void reset_store() {
  Global::new_state_name(true);
  Global::new_prestate_name(true);
  Global::clear_all();
}

// Empties the store on every way out of a decision.
struct store_reset {
  ~store_reset() { reset_store(); }
};

decision failure(const char* message) {
  decision d;
  d.error_message = message;
  return d;
}

decision decide_here(std::string_view text, const decide_options& options) {
  store_reset at_exit;
  try {
    // The memory of the previous run is given back outside the timed part.
    Global::release_retired_store();
    Global::start_time = Global::processor_time();
    formula_set set = Parser_formula::main(text);
    std::ostringstream phase_lines;
    bool satisfiable = Vertex_state::is_satisfiable(set, phase_lines);
    double end = Global::processor_time() - Global::start_time;
    const std::string lines = phase_lines.str();
    double construction = time_after(lines, "End of construction phase");
    double prestate = time_after(lines, "End of prestate elimination: ");
    decision d;
    d.outcome = satisfiable ? verdict::satisfiable : verdict::unsatisfiable;
    d.times = {construction, prestate - construction, end - prestate};
    snapshot(Global::pretableau, options.with_graphs,
             d.counts.pretableau_prestates, d.counts.pretableau_states,
             d.pretableau);
    snapshot(Global::tableau, options.with_graphs, d.counts.tableau_prestates,
             d.counts.tableau_states, d.tableau);
    return d;
  } catch (const Lexer_formula::Error&) {
    return failure(lexing_message);
  } catch (const Parser_formula::Syntax_error&) {
    return failure(parsing_message);
  } catch (const std::exception&) {
    // Out-of-range agents, too deep a text, exhausted memory.
    return failure(unexpected_message);
  }
}

struct call {
  std::string_view text;
  const decide_options* options;
  decision result;
};

void* decide_on_thread(void* arg) {
  auto* c = static_cast<call*>(arg);
  c->result = decide_here(c->text, *c->options);
  return nullptr;
}

constexpr std::size_t decision_stack_bytes = std::size_t{1} << 29; // 512 MiB

} // namespace

const char* verdict_name(verdict v) {
  switch (v) {
  case verdict::satisfiable:
    return "satisfiable";
  case verdict::unsatisfiable:
    return "unsatisfiable";
  case verdict::error:
    break;
  }
  return "error";
}

decision decide(std::string_view text, const decide_options& options) {
  call c{text, &options, {}};
  pthread_attr_t attr;
  pthread_t thread;
  bool threaded = false;
  if (pthread_attr_init(&attr) == 0) {
    threaded = pthread_attr_setstacksize(&attr, decision_stack_bytes) == 0 &&
               pthread_create(&thread, &attr, decide_on_thread, &c) == 0;
    pthread_attr_destroy(&attr);
  }
  if (threaded)
    pthread_join(thread, nullptr);
  else
    decide_on_thread(&c);
  return c.result;
}

} // namespace vorn::embed

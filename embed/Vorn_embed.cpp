#include "embed/Vorn_embed.hpp"
#include "embed/Memory_budget.hpp"

#include "decision/Decision.hpp"
#include "formula/Preselected_formulas.hpp"
#include "formula/Pretty_printer.hpp"
#include "model/Model_builder.hpp"
#include "model/Model_checker.hpp"
#include "model/Model_shrink.hpp"
#include "model/Tableau_reading.hpp"
#include "report/Clock.hpp"
#include "report/Elimination_reasons.hpp"
#include "report/Failure_messages.hpp"
#include "report/Graph_listing.hpp"
#ifdef VORN_FAST_ENGINE
#include "model/Explored_reading.hpp"
#include "solver/Fast_decision.hpp"
#endif

#include <exception>
#include <new>
#include <unordered_map>

namespace vorn::embed {
namespace {

// The one place that reads the tableau graphs: vertex kinds, consistency,
// formula sets and edge labels, as the listing of "vorn -v" shows them.
// Counts vertices always; copies the graph only when options ask for it.
void snapshot(const store& run, const tableau_graph& g,
              const decide_options& options, std::size_t& prestates,
              std::size_t& states, graph_snapshot& out) {
  g.for_each_vertex([&](vertex_id v) {
    (run.vertex_of(v).is_prestate() ? prestates : states) += 1;
  });
  if (!options.with_graphs)
    return;
  const auto order = report::vertices_in_listing_order(run, g);
  std::unordered_map<vertex_id, std::size_t> index;
  for (const auto& [name, v] : order) {
    const vertex& record = run.vertex_of(v);
    index.emplace(v, out.vertices.size());
    graph_vertex gv;
    gv.name = record.name;
    gv.kind = record.kind;
    // The listing shows consistency for states only.
    gv.inconsistent = record.is_state() && record.inconsistent;
    gv.formulae = pretty_printer::string_of_formulae_line(record.formulae);
    gv.initial = record.name == "P0";
    out.vertices.push_back(std::move(gv));
  }
  for (const auto& entry : order) {
    const vertex_id v = entry.second;
    const vertex& record = run.vertex_of(v);
    g.for_each_out_edge(v, [&](const tableau_graph::out_edge& e) {
      graph_edge ge;
      ge.source = index.at(v);
      ge.target = index.at(e.dest);
      // Only the edges of a state carry move vectors.
      if (record.is_state()) {
        ge.moves = report::string_of_move_vectors(*e.lab, "line",
                                                  options.moves_text_limit);
        ge.move_count = e.lab->vectors.size();
      }
      out.edges.push_back(std::move(ge));
    });
  }
}

// The processor time at the end of each phase, counted from start.
class phase_clock final : public vorn::decision::phase_listener {
public:
  explicit phase_clock(double start) : start_(start) {}
  void phase_ended(vorn::decision::phase p) override {
    double elapsed = report::thread_processor_time() - start_;
    if (p == vorn::decision::phase::construction)
      construction_end = elapsed;
    else
      prestate_elimination_end = elapsed;
  }
  double start() const { return start_; }
  double construction_end = 0;
  double prestate_elimination_end = 0;

private:
  double start_;
};

stop_check stop_check_of(const decide_options& options) {
  return stop_check(options.stop, options.should_stop, options.deadline);
}

std::vector<eliminated_vertex>
eliminated_of(const store& run,
              const std::vector<vorn::decision::traced_removal>& trace) {
  std::vector<eliminated_vertex> out;
  out.reserve(trace.size());
  for (const vorn::decision::traced_removal& r : trace)
    out.push_back({run.vertex_of(r.what.vertex).name,
                   report::phase_name(r.phase), r.round,
                   report::rule_name(r.what.cause),
                   report::reason_of(run, r.what)});
  return out;
}

decision failure(std::string message) {
  decision d;
  d.error_message = std::move(message);
  return d;
}

decision unreadable(reading_failure f) {
  decision d = failure(message_of(f));
  d.failure = std::move(f);
  return d;
}

// The formula set of a text in the language the options name.
reading<formula_set> read_text(std::string_view text, formula_factory& formulas,
                               const decide_options& options,
                               agent_names& names) {
  if (options.syntax == language::vorn)
    return read_formulas(text, formulas);
  return read_extended_formulas(text, formulas, options.declared_agents,
                                names);
}

// The texts of a decision with the agents' names (a decision of named
// agents).
void show_names(decision& d, const agent_names& names) {
  if (!names.named())
    return;
  for (graph_snapshot* g : {&d.pretableau, &d.tableau})
    for (graph_vertex& v : g->vertices)
      v.formulae = names.with_names(v.formulae);
  for (eliminated_vertex& e : d.eliminated)
    e.reason = names.with_names(e.reason);
  d.agent_names = names.names();
  if (d.model)
    for (agent a : d.model->model.agents)
      d.model->model.agent_names.push_back(names.text_of(a));
}

// Runs a decision of either engine; what it throws becomes vorn's message.
template <class Decide> decision with_failures_told(Decide decide) {
  try {
    return decide();
  } catch (const Decision_stopped&) {
    decision d;
    d.outcome = verdict::stopped;
    return d;
  } catch (const std::bad_alloc&) {
    decision d = failure(report::unexpected_failure);
    d.outcome = verdict::memory;
    return d;
  } catch (const std::exception&) {
    // A failure of the engine.
    return failure(report::unexpected_failure);
  }
}

// The model of a satisfiable decision, built from the final tableau that
// `read` gives and checked against the input; a failure to build it is
// told, not thrown. Its time counts from `start`.
template <class Read>
void attach_model(decision& d, Read read, const formula_set& input,
                  const decide_options& options, double start) {
  try {
    const model::final_tableau& t = read();
    model::game_model built = options.model_builder
                                  ? options.model_builder(t)
                                  : model::build_model(t);
    model_outcome m;
    m.states_before_shrinking = built.states.size();
    m.model = model::shrink(std::move(built));
    model::model_checker checker(m.model);
    m.certified = checker.states_where(input)[m.model.initial];
    m.seconds = report::thread_processor_time() - start;
    d.model = std::move(m);
  } catch (const model::construction_error& e) {
    d.model_problem = e.what();
  } catch (const std::bad_alloc&) {
    d.model_problem = "out of memory while building the model";
  }
}

#ifdef VORN_FAST_ENGINE
// The fast engine keeps no store; its formulas live as long as the call. Its
// model is read from the sure part of the graph it explored.
decision decide_fast(std::string_view text, const decide_options& options) {
  return with_failures_told([&] {
    const double start = report::thread_processor_time();
    formula_factory formulas;
    agent_names names;
    auto read = read_text(text, formulas, options, names);
    if (auto* f = std::get_if<reading_failure>(&read))
      return unreadable(std::move(*f));
    const formula_set set = std::get<formula_set>(read);
    const solver::closure c = solver::translate(set);
    solver::fast_result r =
        solver::decide(c, options.with_model, stop_check_of(options));
    decision d;
    d.outcome = r.satisfiable ? verdict::satisfiable : verdict::unsatisfiable;
    d.figures = r.figures;
    d.seconds = report::thread_processor_time() - start;
    d.model_problem = r.model_problem;
    if (r.model) {
      model::explored_tableau t;
      attach_model(
          d,
          [&]() -> const model::final_tableau& {
            t = model::read_explored_tableau(*r.model, c, set);
            // The tableau holds all the model needs: the sure part goes
            // before the model is built beside it.
            r.model.reset();
            return t.tableau;
          },
          set, options, report::thread_processor_time());
    }
    show_names(d, names);
    return d;
  });
}
#else
// A build without CaDiCaL (WebAssembly) has the exact engine alone.
decision decide_fast(std::string_view, const decide_options&) {
  return failure("the fast engine is not part of this build");
}
#endif

decision decide_unmetered(std::string_view text,
                          const decide_options& options) {
  if (options.which == engine::fast) {
    decision d = decide_fast(text, options);
    d.used = engine::fast; // failures too
    return d;
  }
  return with_failures_told([&] {
    phase_clock clock(report::thread_processor_time());
    auto formulas = std::make_shared<formula_factory>();
    agent_names names;
    auto read = read_text(text, *formulas, options, names);
    if (auto* f = std::get_if<reading_failure>(&read))
      return unreadable(std::move(*f));
    const formula_set set = std::get<formula_set>(read);
    vorn::decision::trace_recorder trace;
    vorn::decision::result decided =
        vorn::decision::decide(formulas, set, clock, stop_check_of(options),
                         options.with_explanation ? &trace : nullptr);
    double end = report::thread_processor_time() - clock.start();
    double construction = clock.construction_end;
    double prestate = clock.prestate_elimination_end;
    decision d;
    d.outcome =
        decided.satisfiable ? verdict::satisfiable : verdict::unsatisfiable;
    d.times = {construction, prestate - construction, end - prestate};
    d.seconds = end;
    const store& run = *decided.run;
    d.eliminated = eliminated_of(run, trace.removals);
    snapshot(run, run.pretableau, options, d.counts.pretableau_prestates,
             d.counts.pretableau_states, d.pretableau);
    snapshot(run, run.tableau, options, d.counts.tableau_prestates,
             d.counts.tableau_states, d.tableau);
    if (options.with_model && decided.satisfiable) {
      model::exact_tableau t;
      attach_model(
          d,
          [&]() -> const model::final_tableau& {
            t = model::read_final_tableau(decided, set);
            return t.tableau;
          },
          set, options, report::thread_processor_time());
    }
    show_names(d, names);
    return d;
  });
}

// A decision within its memory budget: the budget answers the engines' stop
// polls, and a decision it stopped ends with verdict::memory.
decision decide_here(std::string_view text, const decide_options& options) {
  if (options.memory_budget == 0)
    return decide_unmetered(text, options);
  memory_budget budget(options.memory_budget);
  decide_options metered = options;
  metered.should_stop = [&budget, outer = options.should_stop] {
    return (outer && outer()) || budget.passed();
  };
  decision d = decide_unmetered(text, metered);
  if (d.outcome == verdict::stopped && budget.was_passed()) {
    d = failure(report::unexpected_failure);
    d.used = options.which;
    d.outcome = verdict::memory;
  }
  return d;
}

} // namespace

const char* engine_name(engine e) {
  return e == engine::fast ? "fast" : "exact";
}

bool fast_engine_available() {
#ifdef VORN_FAST_ENGINE
  return true;
#else
  return false;
#endif
}

const char* verdict_name(verdict v) {
  switch (v) {
  case verdict::satisfiable:
    return "satisfiable";
  case verdict::unsatisfiable:
    return "unsatisfiable";
  case verdict::stopped:
    return "stopped";
  case verdict::memory:
    return "memory";
  case verdict::error:
    break;
  }
  return "error";
}

const std::array<const char*, 42>& example_formulas() {
  return preselected_formulas;
}

decision decide_on_calling_thread(std::string_view text,
                                  const decide_options& options) {
  return decide_here(text, options);
}

decision decide(big_stacks& stacks, std::string_view text,
                const decide_options& options) {
  decision d;
  stacks.run([&] { d = decide_here(text, options); });
  return d;
}

decision decide(std::string_view text, const decide_options& options) {
  big_stacks for_this_call(decision_stack_bytes);
  return decide(for_this_call, text, options);
}

} // namespace vorn::embed

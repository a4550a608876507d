// Micro-benchmarks of the hot paths of a decision: vertex keys,
// decomposition, successor computation, the elimination cycle, and whole
// decisions on the built-in formulas and on scaling families, directly and
// through the embedding.

#include "construction/Expansion.hpp"
#include "construction/Next_time.hpp"
#include "construction/Successors.hpp"
#include "decision/Decision.hpp"
#include "embed/Vorn_embed.hpp"
#include "formats/Decision_record.hpp"
#include "formula/Parser_formula.hpp"
#include "problems/Formula_generator.hpp"
#ifdef VORN_FAST_ENGINE
#include "solver/Fast_decision.hpp"
#endif
#include "tableau/Predicates.hpp"
#include "tableau/Vertex_table.hpp"

#include <benchmark/benchmark.h>
#include <pthread.h>

#include <string>

using namespace vorn;

namespace {

std::string joined(int n, const std::string& (*part)(int, std::string&)) {
  std::string text, buf;
  for (int i = 1; i <= n; ++i)
    text += (i > 1 ? " /\\ " : "") + part(i, buf);
  return text;
}

const std::string& disjunction(int i, std::string& buf) {
  buf = "(p" + std::to_string(i) + " \\/ q" + std::to_string(i) + ")";
  return buf;
}

std::string disj_width(int n) {
  return joined(n, disjunction) + " /\\ <<1>>G(p1 \\/ ~q1)";
}

std::string next_fan(int k, int m) {
  std::string text;
  for (int i = 1; i <= k; ++i)
    text += (i > 1 ? " /\\ " : "") + std::string("<<") + std::to_string(i) +
            ">>X p" + std::to_string(i);
  for (int i = 1; i <= m; ++i)
    text += " /\\ ~<<" + std::to_string(i) + ">>X q" + std::to_string(i);
  return text;
}

std::string eventualities(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i)
    text += (i > 1 ? " /\\ " : "") + std::string("<<") +
            std::to_string(i % 3 + 1) + ">>F p" + std::to_string(i);
  return text + " /\\ <<1>>G ~(p1 /\\ p2)";
}

// Decomposition of the initial formula set alone.
void BM_decomposition(benchmark::State& state) {
  formula_factory formulas;
  formula_set set = parser_formula::parse(
      disj_width(static_cast<int>(state.range(0))), formulas);
  agent_set run_agents = agents_of_set(set);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        construction::fully_expanded_sets(set, run_agents));
}
BENCHMARK(BM_decomposition)->Arg(10)->Arg(14)->Unit(benchmark::kMillisecond);

// Vertex keys of every fully expanded set of a prestate.
void BM_keys(benchmark::State& state) {
  formula_factory formulas;
  formula_set set = parser_formula::parse(
      disj_width(static_cast<int>(state.range(0))), formulas);
  auto sets = construction::fully_expanded_sets(set, agents_of_set(set));
  for (auto _ : state)
    for (const formula_set& s : sets)
      benchmark::DoNotOptimize(key_of(s));
}
BENCHMARK(BM_keys)->Arg(14)->Unit(benchmark::kMillisecond);

// Successor formula sets of the one big state of next_fan(k, k).
void BM_successors(benchmark::State& state) {
  int k = static_cast<int>(state.range(0));
  formula_factory formulas;
  formula_set set = parser_formula::parse(next_fan(k, k), formulas);
  agent_set run_agents = agents_of_set(set);
  formula_set full = construction::fully_expanded_sets(set, run_agents).front();
  next_time_list list = construction::next_time_entries_of(full, run_agents);
  auto [n, m, l] = construction::count_next_time_entries(list);
  auto space = std::make_shared<const move_vector_space>(
      construction::move_vector_space_of(run_agents, static_cast<move>(n)));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        construction::successors_of_state(list, space, m, l, run_agents));
}
BENCHMARK(BM_successors)->Arg(4)->Arg(6)->Unit(benchmark::kMillisecond);

// Whole decisions; the elimination cycle is most of the eventualities case.
void BM_decide(benchmark::State& state, std::string text) {
  auto formulas = std::make_shared<formula_factory>();
  formula_set set = parser_formula::parse(text, *formulas);
  for (auto _ : state)
    benchmark::DoNotOptimize(decision::decide(formulas, set).satisfiable);
}
BENCHMARK_CAPTURE(BM_decide, preselected_21, std::string("<<1>>Gp /\\ ~<<2>>F<<1>>Gp"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide, preselected_28,
                  std::string("<<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ "
                              "~<<1>>Xr /\\ ~<<3>>Xq"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide, preselected_42,
                  std::string("<<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r"))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide, next_fan_5_5, next_fan(5, 5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide, eventualities_8, eventualities(8))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide, disj_width_12, disj_width(12))
    ->Unit(benchmark::kMillisecond);

#ifdef VORN_FAST_ENGINE
// The fast engine on the CTL family limclos, whose text grows fourfold per
// step (limclos 9 is past the line length vorn-check reads, its closure
// only linear in N): the decision alone, from the closure, with its figures
// per explored state.
void BM_fast_limclos(benchmark::State& state) {
  auto formulas = std::make_shared<formula_factory>();
  const formula_set set = parser_formula::parse(
      problems::limclos(static_cast<long>(state.range(0))), *formulas);
  const solver::closure c = solver::translate(set);
  solver::figures f;
  for (auto _ : state) {
    const solver::fast_result r = solver::decide(c);
    if (r.satisfiable)
      state.SkipWithError("limclos is unsatisfiable");
    f = r.figures;
  }
  state.counters["states"] = static_cast<double>(f.states);
  state.counters["prestates"] = static_cast<double>(f.prestates);
  state.counters["sat_calls"] = static_cast<double>(f.sat_calls);
  state.counters["calls_per_state"] =
      static_cast<double>(f.sat_calls) / static_cast<double>(f.states);
  state.counters["rounds"] = static_cast<double>(f.rounds);
}
BENCHMARK(BM_fast_limclos)->DenseRange(5, 9)->Unit(benchmark::kSecond)
    ->Iterations(1);
#endif

// What the memory budget costs: the same decisions through the embedding,
// on the benchmark's thread so that its processor time is theirs, without a
// budget (argument 0) and with one they never reach (argument 1), which
// looks at the heap once a millisecond.
void BM_embed_budget(benchmark::State& state, std::string text) {
  embed::decide_options options;
  if (state.range(0) == 1)
    options.memory_budget = std::size_t{1} << 40;
  if (state.range(0) == 2)
    options.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(
        embed::decide_on_calling_thread(text, options).outcome);
}
BENCHMARK_CAPTURE(BM_embed_budget, next_fan_5_5, next_fan(5, 5))
    ->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_embed_budget, eventualities_8, eventualities(8))
    ->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_embed_budget, disj_width_12, disj_width(12))
    ->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Throughput of the embedding: every thread decides the 42 built-in formulas
// again and again, each decision on its own memory, by decide() without
// kept stacks (a big stack mapped for each call). Items are decisions;
// compare items_per_second on one thread and on more.
void BM_builtins_on_threads(benchmark::State& state) {
  const auto& texts = embed::example_formulas();
  for (auto _ : state)
    for (const char* text : texts)
      benchmark::DoNotOptimize(embed::decide(text).outcome);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_builtins_on_threads)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same as decide() did before it had kept stacks: each decision on a
// thread made for it with a 512 MiB stack, and joined.
void BM_builtins_on_a_thread_per_call(benchmark::State& state) {
  struct call {
    const char* text;
    embed::verdict outcome;
  };
  auto on_thread = [](void* c) -> void* {
    auto* one = static_cast<call*>(c);
    one->outcome = embed::decide_on_calling_thread(one->text).outcome;
    return nullptr;
  };
  const auto& texts = embed::example_formulas();
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, embed::decision_stack_bytes);
  for (auto _ : state)
    for (const char* text : texts) {
      call c{text, embed::verdict::error};
      pthread_t thread;
      if (pthread_create(&thread, &attr, on_thread, &c) != 0) {
        state.SkipWithError("no thread with a 512 MiB stack");
        break;
      }
      pthread_join(thread, nullptr);
      benchmark::DoNotOptimize(c.outcome);
    }
  pthread_attr_destroy(&attr);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_builtins_on_a_thread_per_call)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same on the benchmark's own threads, without a big stack: what the
// machine allows, beside which to set the others.
void BM_builtins_on_calling_threads(benchmark::State& state) {
  const auto& texts = embed::example_formulas();
  for (auto _ : state)
    for (const char* text : texts)
      benchmark::DoNotOptimize(embed::decide_on_calling_thread(text).outcome);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(texts.size()));
}
BENCHMARK(BM_builtins_on_calling_threads)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The same on big stacks that every thread shares and that are kept from
// call to call (registered in main, which owns them): the decisions per
// second should grow with the threads as far as the processors go.
void BM_builtins_on_kept_stacks(benchmark::State& state,
                                embed::big_stacks* stacks) {
  const auto& texts = embed::example_formulas();
  for (auto _ : state)
    for (const char* text : texts)
      benchmark::DoNotOptimize(embed::decide(*stacks, text).outcome);
  state.SetItemsProcessed(state.iterations() *
                          static_cast<std::int64_t>(texts.size()));
}

// The 42 built-in formulas through the embedding, as an embedding program
// calls it: the base line of the Python module's cost per call
// (bench/scripts/python_overhead.py).
void BM_embed_builtins(benchmark::State& state) {
  for (auto _ : state)
    for (const char* text : embed::example_formulas())
      benchmark::DoNotOptimize(embed::decide(text).outcome);
}
// The decision runs on a thread of its own: its processor time is the
// process's, not the calling thread's.
BENCHMARK(BM_embed_builtins)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

struct silent_phases final : decision::phase_listener {
  void phase_ended(decision::phase) override {}
};

// Whole decisions that record the elimination trace, to set beside
// BM_decide: the recording's cost when it is asked for.
void BM_decide_traced(benchmark::State& state, std::string text) {
  auto formulas = std::make_shared<formula_factory>();
  formula_set set = parser_formula::parse(text, *formulas);
  silent_phases phases;
  for (auto _ : state) {
    decision::trace_recorder trace;
    benchmark::DoNotOptimize(
        decision::decide(formulas, set, phases, {}, &trace).satisfiable);
  }
}
BENCHMARK_CAPTURE(BM_decide_traced, next_fan_5_5, next_fan(5, 5))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide_traced, eventualities_8, eventualities(8))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_decide_traced, disj_width_12, disj_width(12))
    ->Unit(benchmark::kMillisecond);

} // namespace

// A decision's record through its JSON form and back, as a batch's child
// process sends it and the parent reads it: the cost per formula of the
// pipe's encoding, beside the decision of a small formula.
void BM_record_json_trip(benchmark::State& state) {
  const embed::decision d = embed::decide("<<1>>Xp /\\ ~<<1>>Xq");
  vorn::formats::decision_record r = vorn::formats::record_of(d, false);
  r.source = "formulas.txt";
  r.line = 12;
  r.formula = "<<1>>Xp /\\ ~<<1>>Xq";
  for (auto _ : state)
    benchmark::DoNotOptimize(vorn::formats::record_from_json(vorn::formats::record_json(r)));
}
BENCHMARK(BM_record_json_trip)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  embed::big_stacks stacks(embed::decision_stack_bytes);
  benchmark::RegisterBenchmark("BM_builtins_on_kept_stacks",
                               BM_builtins_on_kept_stacks, &stacks)
      ->Threads(1)
      ->Threads(2)
      ->Threads(4)
      ->Threads(8)
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Decisions at once on several threads, and decisions stopped on request.
// These are the tests that the ThreadSanitizer build runs.

#include "embed/Vorn_embed.hpp"
#include "problems/Formula_generator.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace {

using vorn::embed::decide;
using vorn::embed::decide_options;
using vorn::embed::decision;
using vorn::embed::engine;
using vorn::embed::graph_snapshot;
using vorn::embed::verdict;
namespace fs = std::filesystem;

// VORN_FIXTURES has to be defined by the build.
const fs::path fixtures = VORN_FIXTURES;

// The built-in formulas, then the guard corpus (one "name<TAB>formula" a
// line).
std::vector<std::string> reference_formulas() {
  std::vector<std::string> texts;
  for (const char* text : vorn::embed::example_formulas())
    texts.emplace_back(text);
  std::ifstream corpus(fixtures / "guard" / "corpus.tsv");
  // ASSERT_TRUE cannot be used in a function that returns a value. If the file is missing, the
  // loop reads nothing and the count in the test below fails as well.
  EXPECT_TRUE(corpus.good());
  // A line without a tab is taken whole: find then gives npos, and npos + 1 wraps round to 0.
  for (std::string line; std::getline(corpus, line);)
    texts.push_back(line.substr(line.find('\t') + 1));
  return texts;
}

// Vertices and edges are written in the order of the snapshot, so two equal texts mean the same
// graph listed in the same order.
std::string text_of(const graph_snapshot& g) {
  std::ostringstream out;
  for (const auto& v : g.vertices)
    out << v.name << ' ' << v.inconsistent << ' ' << v.formulae << '\n';
  for (const auto& e : g.edges)
    out << e.source << "->" << e.target << ' ' << e.moves << '\n';
  return out.str();
}

// What a decision says, but for its times.
std::string outcome_of(const decision& d) {
  std::ostringstream out;
  // The times are left out because they differ from run to run. A decision without a model gives 0
  // states and 0 for certified, and its optional model is not touched.
  out << vorn::embed::verdict_name(d.outcome) << ' ' << d.error_message << ' '
      << d.counts.pretableau_prestates << ' ' << d.counts.pretableau_states
      << ' ' << d.counts.tableau_prestates << ' ' << d.counts.tableau_states
      << ' ' << d.figures.prestates << ' ' << d.figures.states << ' '
      << (d.model ? d.model->model.states.size() : 0) << ' '
      << (d.model && d.model->certified) << ' ' << d.model_problem << '\n'
      << text_of(d.pretableau) << text_of(d.tableau);
  return out.str();
}

// Each text decided by `threads` threads at once, text i by thread
// i % threads; on the shared stacks when there are some.
std::vector<std::string> decided_on(std::size_t threads,
                                    const std::vector<std::string>& texts,
                                    const decide_options& options,
                                    vorn::embed::big_stacks* stacks = nullptr) {
  std::vector<std::string> outcomes(texts.size());
  std::vector<std::thread> workers;
  for (std::size_t t = 0; t < threads; ++t)
    workers.emplace_back([&, t] {
      for (std::size_t i = t; i < texts.size(); i += threads)
        outcomes[i] = outcome_of(stacks ? decide(*stacks, texts[i], options)
                                        : decide(texts[i], options));
    });
  for (std::thread& w : workers)
    w.join();
  return outcomes;
}

class Parallel_decisions : public ::testing::TestWithParam<engine> {};

TEST_P(Parallel_decisions, FourThreadsDecideAsOneDoes) {
  const std::vector<std::string> texts = reference_formulas();
  ASSERT_EQ(texts.size(), 42u + 501u);
  decide_options options;
  options.which = GetParam();
  options.with_graphs = GetParam() == engine::exact;
  options.with_model = GetParam() == engine::fast;
  const std::vector<std::string> alone = decided_on(1, texts, options);
  const std::vector<std::string> at_once = decided_on(4, texts, options);
  // Threads that share big stacks kept from call to call.
  vorn::embed::big_stacks stacks(vorn::embed::decision_stack_bytes);
  const std::vector<std::string> on_kept_stacks =
      decided_on(4, texts, options, &stacks);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(at_once[i], alone[i]) << texts[i];
    EXPECT_EQ(on_kept_stacks[i], alone[i]) << texts[i];
  }
}

// The last argument names each instance after its engine. GoogleTest accepts only distinct names
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, Parallel_decisions,
                         ::testing::Values(engine::exact, engine::fast),
                         [](const auto& info) {
                           return std::string(
                               vorn::embed::engine_name(info.param));
                         });

// Formulas that each engine takes long to decide (many seconds), and one
// that it decides at once.
std::string long_for(engine e) {
  using vorn::problems::find_family;
  using vorn::problems::generate;
  // The exact engine builds every state of a long until chain; the fast
  // engine faces the pigeonhole principle, hard for any SAT solver.
  return e == engine::exact ? *generate(*find_family("until_chain"), {2048})
                            : *generate(*find_family("php_cl"), {11});
}
const char* quick = "<<1>>Xp /\\ ~<<1>>Xq";

class Stopping : public ::testing::TestWithParam<engine> {
protected:
  // Graphs and model stay at their defaults; each test adds only the means of stopping that it is
  // about.
  decide_options options() const {
    decide_options o;
    o.which = GetParam();
    return o;
  }
};

// The formula would otherwise be decided at once, so the verdict shows that the request is noticed
// even when there is hardly any work.
TEST_P(Stopping, AStopRequestedBeforehandStopsAtOnce) {
  std::stop_source source;
  source.request_stop();
  decide_options o = options();
  o.stop = source.get_token();
  const decision d = decide(quick, o);
  EXPECT_EQ(d.outcome, verdict::stopped);
  EXPECT_EQ(vorn::embed::verdict_name(d.outcome), std::string("stopped"));
}

// The request comes from another thread while the decision runs.
TEST_P(Stopping, AStopRequestedMeanwhileEndsALongDecision) {
  std::stop_source source;
  decide_options o = options();
  o.stop = source.get_token();
  // The long formula is generated after this thread starts, so the 200 ms cover that too. The
  // decision must last longer than what is left of them, or it would end with a verdict of its
  // own.
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    source.request_stop();
  });
  const decision d = decide(long_for(GetParam()), o);
  stopper.join();
  EXPECT_EQ(d.outcome, verdict::stopped);
}

TEST_P(Stopping, ThePolledCallbackStopsALongDecision) {
  std::atomic<int> polls{0};
  decide_options o = options();
  // The first 20 calls answer no and the 21st yes, so the count checked below proves that the
  // engine asked repeatedly while it worked.
  o.should_stop = [&] { return ++polls > 20; };
  const decision d = decide(long_for(GetParam()), o);
  EXPECT_EQ(d.outcome, verdict::stopped);
  EXPECT_GT(polls.load(), 20);
}

TEST_P(Stopping, TheDeadlineStopsALongDecision) {
  decide_options o = options();
  // The deadline is a point in time, not a duration, and it is set before the formula is
  // generated.
  o.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  const decision d = decide(long_for(GetParam()), o);
  EXPECT_EQ(d.outcome, verdict::stopped);
}

// A stop that comes too late changes nothing: the verdict stands.
TEST_P(Stopping, ADistantDeadlineLeavesTheVerdict) {
  decide_options o = options();
  o.deadline = std::chrono::steady_clock::now() + std::chrono::hours(1);
  // A token from a source differs from a default one, which has no stop state at all: here a stop
  // is possible but never requested, and the verdict must not change.
  std::stop_source unused;
  o.stop = unused.get_token();
  EXPECT_EQ(decide(quick, o).outcome, verdict::satisfiable);
  EXPECT_EQ(decide("p /\\ ~p", o).outcome, verdict::unsatisfiable);
}

// Stopping one decision leaves the others on other threads alone.
TEST_P(Stopping, OneStoppedDecisionLeavesTheOthersAlone) {
  std::stop_source source;
  decide_options stopped = options();
  stopped.stop = source.get_token();
  // The worker writes this variable, so it may be read only after the join.
  decision long_one;
  std::thread worker([&] { long_one = decide(long_for(GetParam()), stopped); });
  const std::vector<std::string> texts = {quick, "p /\\ ~p",
                                          "<<1>>Gp /\\ ~<<2>>F<<1>>Gp"};
  // The worker has been started by now, so both runs can overlap with the long decision. They get
  // fresh options without its token.
  const std::vector<std::string> before = decided_on(1, texts, options());
  const std::vector<std::string> during = decided_on(2, texts, options());
  // The request comes only after both lists are complete. Without it the join would wait until the
  // long decision ended by itself.
  source.request_stop();
  worker.join();
  EXPECT_EQ(long_one.outcome, verdict::stopped);
  EXPECT_EQ(during, before);
}

INSTANTIATE_TEST_SUITE_P(Engines, Stopping,
                         ::testing::Values(engine::exact, engine::fast),
                         [](const auto& info) {
                           return std::string(
                               vorn::embed::engine_name(info.param));
                         });

} // namespace

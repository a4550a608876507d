#include "questions/Unsat_core.hpp"

#include "embed/Formula_reader.hpp"
#include "report/Clock.hpp"
#include "tableau/Predicates.hpp"
#include "report/Failure_messages.hpp"

#include <exception>

namespace vorn::questions {
namespace {

// The options of every trial: a verdict, nothing else.
embed::decide_options trial_options(const embed::decide_options& base) {
  embed::decide_options o = base;
  o.with_graphs = false;
  o.with_model = false;
  return o;
}

// The conjuncts of a text, where they are written, and a conjunct that
// names every agent of the whole text (the declared ones, when there are)
// and holds everywhere: added to every trial, it keeps the agents a
// left-out conjunct named, on which the meaning of the others depends
// ("~<<1>>X p" says more when agent 1 is all the agents).
struct text_conjuncts {
  std::vector<column_span> spans;
  std::string agents_conjunct;
};

embed::reading<text_conjuncts>
conjuncts_of_text(std::string_view text, const embed::decide_options& options) {
  formula_factory formulas;
  agent_names names;
  auto read = options.syntax == embed::language::extended
                  ? embed::read_extended_conjuncts(
                        text, formulas, options.declared_agents, names)
                  : embed::read_conjuncts(text, formulas);
  if (auto* f = std::get_if<embed::reading_failure>(&read))
    return std::move(*f);
  text_conjuncts out;
  formula_set all;
  for (const parser_formula::conjunct& c :
       std::get<std::vector<parser_formula::conjunct>>(read)) {
    out.spans.push_back({c.begin + 1, c.end});
    all = all.insert(c.value);
  }
  std::string agents;
  for (const std::string& a : options.declared_agents)
    agents += (agents.empty() ? "" : ",") + a;
  if (options.declared_agents.empty())
    agents_of_set(all).for_each([&](agent a) {
      agents += (agents.empty() ? "" : ",") + names.text_of(a);
    });
  if (!agents.empty())
    out.agents_conjunct = " ; <<" + agents + ">>X (z \\/ ~z)";
  return out;
}

} // namespace

embed::engine core_engine() {
  return embed::fast_engine_available() ? embed::engine::fast
                                        : embed::engine::exact;
}

std::string_view text_of(std::string_view text, column_span span) {
  if (span.first == 0 || span.first > span.last || span.last > text.size())
    return {};
  return text.substr(span.first - 1, span.last - span.first + 1);
}

std::optional<std::vector<std::size_t>>
deletion_core(std::size_t count, const unsat_trial& trial,
              std::string& problem) {
  std::vector<std::size_t> kept;
  for (std::size_t i = 0; i < count; ++i)
    kept.push_back(i);
  for (std::size_t i = 0; i < count; ++i) {
    std::vector<std::size_t> rest;
    for (std::size_t k : kept)
      if (k != i)
        rest.push_back(k);
    if (rest.empty())
      continue; // no conjunct at all holds everywhere
    std::optional<bool> unsatisfiable = trial(rest, problem);
    if (!unsatisfiable)
      return std::nullopt;
    if (*unsatisfiable)
      kept = std::move(rest);
  }
  return kept;
}

core_search find_core(std::string_view text,
                      const embed::decide_options& base) {
  const double start = report::processor_time();
  core_search out;
  try {
    const auto read = conjuncts_of_text(text, base);
    if (auto* f = std::get_if<embed::reading_failure>(&read)) {
      out.problem = embed::message_of(*f);
      out.seconds = report::processor_time() - start;
      return out;
    }
    // Named, not a structured binding: the lambda below captures them.
    const std::vector<column_span>& spans = std::get<text_conjuncts>(read).spans;
    const std::string& agents_conjunct =
        std::get<text_conjuncts>(read).agents_conjunct;
    if (spans.size() < 2)
      return out;
    const embed::decide_options options = trial_options(base);
    auto trial = [&](const std::vector<std::size_t>& kept,
                     std::string& problem) -> std::optional<bool> {
      std::string list;
      for (std::size_t k : kept)
        list += (list.empty() ? "" : " ; ") + std::string(text_of(text, spans[k]));
      embed::decision d = embed::decide(list + agents_conjunct, options);
      if (d.outcome == embed::verdict::stopped) {
        out.stopped = true;
        problem = "the search was stopped";
        return std::nullopt;
      }
      if (d.outcome == embed::verdict::error) {
        problem = d.error_message;
        return std::nullopt;
      }
      if (d.outcome == embed::verdict::memory) {
        problem = "the memory ran out";
        return std::nullopt;
      }
      return d.outcome == embed::verdict::unsatisfiable;
    };
    if (auto kept = deletion_core(spans.size(), trial, out.problem)) {
      out.core.emplace();
      for (std::size_t k : *kept)
        out.core->push_back(spans[k]);
    }
  } catch (const std::exception&) {
    // Exhausted memory, as for a decision.
    out.core.reset();
    out.problem = report::unexpected_failure;
  }
  out.seconds = report::processor_time() - start;
  return out;
}

} // namespace vorn::questions

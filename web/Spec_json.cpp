#include "web/Spec_json.hpp"

#include "embed/Formula_reader.hpp"
#include "formula/Parser_formula.hpp"
#include "problems/Spec_file.hpp"
#include "questions/Spec_questions.hpp"
#include "questions/Unsat_core.hpp"
#include "web/Decision_json.hpp"
#include "web/Explanation.hpp"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace vorn::web {
namespace {

using nlohmann::json;

json entry_json(const problems::spec_entry& e) {
  const auto breaks =
      static_cast<std::size_t>(std::count(e.text.begin(), e.text.end(), '\n'));
  return {{"name", e.name},
          {"line", e.line},
          {"last_line", e.line + breaks},
          {"text", e.text}};
}

// kind: "reading" when the text is at fault, "decision" when a decision
// failed (memory, stack).
json error_json(const char* kind, std::optional<std::size_t> line,
                std::optional<std::size_t> column, const std::string& message) {
  return {{"kind", kind},
          {"line", line ? json(*line) : json(nullptr)},
          {"column", column ? json(*column) : json(nullptr)},
          {"message", message}};
}

// The first entry, in file order, that does not read, told at its line
// and column; null when every one reads. The entries are read with one
// numbering of the agents, as the questions decide them together; names
// then holds every agent declared or met.
json first_unreadable(const problems::spec_file& spec, agent_names& names) {
  std::vector<const problems::spec_entry*> entries;
  for (const auto* list : {&spec.requirements, &spec.checks})
    for (const problems::spec_entry& e : *list)
      entries.push_back(&e);
  std::sort(entries.begin(), entries.end(),
            [](const auto* a, const auto* b) { return a->line < b->line; });
  formula_factory formulas;
  for (const std::string& a : spec.agents)
    names.declare(a, 0); // read_spec has refused a faulty declaration
  if (!spec.agents.empty())
    names.end_declaration();
  for (const problems::spec_entry* e : entries) {
    try {
      parser_formula::parse(e->text, formulas, {names, agent_set{}});
    } catch (const extended_reading_error& failure) {
      const problems::file_place at = problems::place_in_file(*e, failure.position);
      return error_json("reading", at.line, at.column,
                        failure.problem + " at line " +
                            std::to_string(at.line) + ", column " +
                            std::to_string(at.column));
    } catch (const std::exception&) {
      return error_json("reading", e->line, std::nullopt,
                        "the formula at line " + std::to_string(e->line) +
                            " cannot be read: it is nested too deeply");
    }
  }
  return nullptr;
}

// The spec with its agents declared: those declared, else every
// one that occurs in it, in the order met.
problems::spec_file with_every_agent(problems::spec_file spec,
                                      const agent_names& names) {
  if (spec.agents.empty())
    names.all().for_each(
        [&](agent a) { spec.agents.push_back(names.text_of(a)); });
  return spec;
}

json decision_of(const embed::decision& d, const explanation& e = {}) {
  return json::parse(decision_json(d, e));
}

// The requirements as the questions decide them, for what holds at each
// state of the consistency's model.
std::string requirements_text(const problems::spec_file& spec) {
  std::string text;
  for (const problems::spec_entry& r : spec.requirements)
    text += (text.empty() ? "" : " ; ") + r.text;
  return text.empty() ? "true" : text;
}

json core_json(const problems::spec_file& spec,
               const embed::decide_options& options, json& problem) {
  embed::decide_options trials = options;
  trials.which = questions::core_engine();
  const questions::spec_questions questions(spec, trials);
  std::string why;
  const auto core = questions.core(why);
  if (!core) {
    problem = why.empty() ? json(nullptr) : json(why);
    return nullptr;
  }
  json out = json::array();
  for (std::size_t k : *core)
    out.push_back(entry_json(spec.requirements[k]));
  return out;
}

// The answer before any question, or after an error.
json nothing_asked(json error) {
  return {{"error", std::move(error)},     {"agents", json::array()},
          {"requirements", json::array()}, {"consistency", nullptr},
          {"checks", json::array()},       {"core", nullptr},
          {"core_problem", nullptr}};
}

// Each check's answer, with the decision behind it: no graphs, and a model
// when the options ask for one.
json checks_json(const problems::spec_file& spec,
                 const embed::decide_options& options) {
  embed::decide_options check_options = options;
  check_options.with_graphs = check_options.with_explanation = false;
  const questions::spec_questions checking(spec, check_options);
  json out = json::array();
  for (const problems::spec_entry& c : spec.checks) {
    const questions::answer a = checking.entailment(c);
    json check = entry_json(c);
    check["verdict"] = a.verdict;
    check["decision"] = decision_of(a.decision);
    out.push_back(std::move(check));
  }
  return out;
}

// The JSON text; a byte that is no UTF-8 is replaced, never thrown on.
std::string text_of(const json& j) {
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

json asked(const problems::spec_file& spec,
           const embed::decide_options& options) {
  json out = nothing_asked(nullptr);
  out["agents"] = spec.agents;
  for (const problems::spec_entry& r : spec.requirements)
    out["requirements"].push_back(entry_json(r));
  agent_names names;
  out["error"] = first_unreadable(spec, names);
  if (!out["error"].is_null())
    return out;
  // Every question is asked over the agents of the whole spec, also
  // of a part of it, such as the requirements a core search keeps.
  const problems::spec_file asked_of = with_every_agent(spec, names);

  const questions::spec_questions questions(asked_of, options);
  const questions::answer consistency = questions.consistency();
  if (consistency.decision.outcome == embed::verdict::error ||
      consistency.decision.outcome == embed::verdict::memory) {
    out["error"] = error_json(
        embed::text_error_offset(consistency.decision.failure) ? "reading"
                                                               : "decision",
        std::nullopt, std::nullopt, consistency.decision.error_message);
    return out;
  }
  out["consistency"] = {
      {"verdict", consistency.verdict},
      {"decision",
       decision_of(consistency.decision,
                   explain(requirements_text(spec), consistency.decision,
                           questions::question_options(options, asked_of.agents),
                           false))}};

  out["checks"] = checks_json(asked_of, options);
  if (consistency.decision.outcome == embed::verdict::unsatisfiable)
    out["core"] = core_json(asked_of, options, out["core_problem"]);
  return out;
}

} // namespace

std::string spec_json(std::string_view text,
                               const embed::decide_options& options) {
  try {
    return text_of(asked(problems::read_spec(text), options));
  } catch (const problems::spec_error& e) {
    return text_of(nothing_asked(error_json(
        "reading", e.line, std::nullopt,
        std::string(e.what()) + " at line " + std::to_string(e.line))));
  } catch (const std::exception&) {
    return text_of(
        nothing_asked(error_json("decision", std::nullopt, std::nullopt,
                                 "an unexpected error has occurred.")));
  }
}

} // namespace vorn::web

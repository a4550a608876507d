#include "web/Explanation.hpp"

#include "embed/Formula_reader.hpp"
#include "formula/Pretty_printer.hpp"
#include "model/Model_checker.hpp"

#include <exception>
#include <unordered_set>

namespace vorn::web {
namespace {

// Every subformula of the set, each once, operands before what holds them.
void collect(formula f, std::unordered_set<const formula_node*>& seen,
             std::vector<formula>& out) {
  if (f.is_null() || !seen.insert(f.node()).second)
    return;
  switch (f.get_kind()) {
  case kind::Neg:
  case kind::Next:
  case kind::Always:
    collect(f.sub(), seen, out);
    break;
  case kind::And:
  case kind::Or:
  case kind::Until:
    collect(f.left(), seen, out);
    collect(f.right(), seen, out);
    break;
  default:
    break;
  }
  // Added after the recursion, so not (p and q) yields p, q, the conjunction, then the negation.
  out.push_back(f);
}

// The agents met in a text of the extended language, as a declaration:
// every one of them counts in a decision of part of the text.
std::vector<std::string> declaration_of(const agent_names& names) {
  std::vector<std::string> declared;
  names.all().for_each(
      [&](agent a) { declared.push_back(names.text_of(a)); });
  return declared;
}

// The text is read as the page decides it: in the extended language.
struct reading {
  formula_factory formulas;
  agent_names names;
  formula_set set;
  reading(std::string_view text, const std::vector<std::string>& declared)
      : set(parser_formula::parse_extended(text, formulas, declared, names)) {}
};

std::vector<std::vector<std::string>>
holds_per_state(const reading& read, const model::game_model& m) {
  std::vector<formula> subformulas;
  std::unordered_set<const formula_node*> seen;
  read.set.for_each([&](formula f) { collect(f, seen, subformulas); });
  std::vector<std::vector<std::string>> holds(m.states.size());
  model::model_checker checker(m);
  for (formula f : subformulas) {
    if (f.is(kind::Top))
      continue; // true everywhere: it says nothing of a state
    const model::state_set& where = checker.states_where(f);
    for (std::size_t s = 0; s < holds.size(); ++s)
      if (where[s])
        holds[s].push_back(
            read.names.with_names(pretty_printer::string_of_formula_line(f)));
  }
  return holds;
}

// The core of an unsatisfiable text by deletion of its conjuncts. Every
// trial keeps every agent of the whole text, declared and named in a
// conjunct that holds everywhere, so that leaving a conjunct out never
// changes the agents its moves are made of.
questions::core_search core_of(std::string_view text, reading& read,
                           embed::decide_options trials) {
  questions::core_search out;
  const std::vector<parser_formula::conjunct> conjuncts =
      parser_formula::parse_conjuncts(
          text, read.formulas,
          {read.names, parser_formula::everyone_of(read.names)});
  if (conjuncts.size() < 2)
    return out;
  trials.declared_agents = declaration_of(read.names);
  std::string every_agent;
  for (const std::string& a : trials.declared_agents)
    every_agent += (every_agent.empty() ? " ; <<" : ",") + a;
  if (!every_agent.empty())
    every_agent += ">>X T";
  auto trial = [&](const std::vector<std::size_t>& kept,
                   std::string& problem) -> std::optional<bool> {
    std::string list;
    for (std::size_t k : kept)
      list += (list.empty() ? "" : " ; ") +
              std::string(text.substr(conjuncts[k].begin,
                                      conjuncts[k].end - conjuncts[k].begin));
    const embed::decision d = embed::decide(list + every_agent, trials);
    if (d.outcome == embed::verdict::unsatisfiable)
      return true;
    if (d.outcome == embed::verdict::satisfiable)
      return false;
    problem = d.outcome == embed::verdict::stopped ? "the search was stopped"
                                                   : d.error_message;
    return std::nullopt;
  };
  if (auto kept = questions::deletion_core(conjuncts.size(), trial, out.problem)) {
    out.core.emplace();
    for (std::size_t k : *kept)
      out.core->push_back({conjuncts[k].begin + 1, conjuncts[k].end});
  }
  return out;
}

} // namespace

explanation explain(std::string_view text, const embed::decision& d,
                    const embed::decide_options& options, bool with_core) {
  explanation e;
  e.text = text;
  try {
    if (d.outcome != embed::verdict::unsatisfiable && !d.model)
      return e;
    reading read(text, options.declared_agents);
    if (with_core && d.outcome == embed::verdict::unsatisfiable) {
      embed::decide_options trials = options;
      trials.which = questions::core_engine();
      trials.syntax = embed::language::extended;
      trials.with_graphs = trials.with_model = trials.with_explanation = false;
      questions::core_search found = core_of(text, read, trials);
      e.core = std::move(found.core);
      e.core_problem = found.problem;
    }
    if (d.model)
      e.holds = holds_per_state(read, d.model->model);
  } catch (const std::exception&) {
    // Out of memory or an agent the model lacks: the page shows less.
  }
  return e;
}

} // namespace vorn::web

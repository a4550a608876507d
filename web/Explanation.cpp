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
  out.push_back(f);
}

std::vector<std::vector<std::string>>
holds_per_state(std::string_view text, const model::game_model& m) {
  std::vector<formula> subformulas;
  std::unordered_set<const formula_node*> seen;
  formula_factory formulas;
  auto read = embed::read_formulas(text, formulas);
  if (!std::holds_alternative<formula_set>(read))
    return {}; // a model is built only for a text that reads
  std::get<formula_set>(read).for_each(
      [&](formula f) { collect(f, seen, subformulas); });
  std::vector<std::vector<std::string>> holds(m.states.size());
  model::model_checker checker(m);
  for (formula f : subformulas) {
    if (f.is(kind::Top))
      continue; // true everywhere: it says nothing of a state
    const model::state_set& where = checker.states_where(f);
    for (std::size_t s = 0; s < holds.size(); ++s)
      if (where[s])
        holds[s].push_back(Pretty_printer::string_of_formula_line(f));
  }
  return holds;
}

} // namespace

explanation explain(std::string_view text, const embed::decision& d,
                    const embed::decide_options& options) {
  explanation e;
  e.text = text;
  try {
    if (d.outcome == embed::verdict::unsatisfiable) {
      embed::decide_options trials = options;
      trials.which = tools::core_engine();
      trials.with_graphs = trials.with_model = trials.with_explanation = false;
      tools::core_search found = tools::find_core(text, trials);
      e.core = std::move(found.core);
      e.core_problem = found.problem;
    }
    if (d.model)
      e.holds = holds_per_state(text, d.model->model);
  } catch (const std::exception&) {
    // Out of memory or an agent the model lacks: the page shows less.
  }
  return e;
}

} // namespace vorn::web

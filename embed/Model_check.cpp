#include "embed/Model_check.hpp"

#include "embed/Vorn_embed.hpp"
#include "formula/Formula_factory.hpp"
#include "model/Model_checker.hpp"
#include "report/Failure_messages.hpp"

#include <exception>

namespace vorn::embed {
namespace {

model_check failure(std::string message) {
  model_check c;
  c.error_message = std::move(message);
  return c;
}

model_check check_here(const model::game_model& m, std::string_view text) {
  try {
    formula_factory formulas; // the formulas of this check alone
    // A model of named agents is checked in the extended language, its
    // agents declared by name in their order (agent k is the k-th name).
    agent_names names;
    auto read = m.agent_names.empty()
                    ? read_formulas(text, formulas)
                    : read_extended_formulas(text, formulas, m.agent_names,
                                             names);
    if (auto* f = std::get_if<reading_failure>(&read)) {
      model_check c = failure(message_of(*f));
      c.failure = std::move(*f);
      return c;
    }
    const formula_set set = std::get<formula_set>(read);
    model::model_checker checker(m);
    model_check c;
    c.holds = checker.states_where(set);
    return c;
  } catch (const model::unknown_agent_error& e) {
    return failure(e.what());
  } catch (const std::exception&) {
    // Exhausted memory.
    return failure(report::unexpected_failure);
  }
}

} // namespace

model_check check_model(big_stacks& stacks, const model::game_model& m,
                        std::string_view text) {
  model_check c;
  stacks.run([&] { c = check_here(m, text); });
  return c;
}

model_check check_model(const model::game_model& m, std::string_view text) {
  big_stacks for_this_call(decision_stack_bytes);
  return check_model(for_this_call, m, text);
}

} // namespace vorn::embed

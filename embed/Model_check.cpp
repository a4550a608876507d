#include "embed/Model_check.hpp"

#include "embed/Vorn_embed.hpp"
#include "formula/Formula_factory.hpp"
#include "formula/Lexer_formula.hpp"
#include "formula/Parser_formula.hpp"
#include "model/Model_checker.hpp"
#include "report/Failure_messages.hpp"

#include <exception>

namespace vorn::embed {
namespace {

model_check failure(std::string message,
                    std::optional<std::size_t> position = std::nullopt) {
  model_check c;
  c.error_message = std::move(message);
  c.error_position = position;
  return c;
}

model_check check_here(const model::game_model& m, std::string_view text) {
  try {
    formula_factory formulas; // the formulas of this check alone
    const formula_set set = Parser_formula::parse(text, formulas);
    model::model_checker checker(m);
    model_check c;
    c.holds = checker.states_where(set);
    return c;
  } catch (const Lexer_formula::Error& e) {
    return failure(Report::lexing_failure, e.position);
  } catch (const Parser_formula::Syntax_error& e) {
    return failure(Report::parsing_failure, e.position);
  } catch (const model::unknown_agent_error& e) {
    return failure(e.what());
  } catch (const std::exception&) {
    // Out-of-range agents, too deep a text, exhausted memory.
    return failure(Report::unexpected_failure);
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

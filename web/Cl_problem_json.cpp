/*
 * Reads a coalition-logic problem, translates it to a formula and reports the result as JSON.
 * Either step can fail, and its alternative in the returned variant then goes through failed,
 * which gives the same four keys with only the error filled.
 */
#include "web/Cl_problem_json.hpp"

#include "formats/Text_escape.hpp"
#include "problems/Cl_reader.hpp"
#include "problems/Cl_translation.hpp"

#include <variant>

namespace vorn::web {
namespace {

using formats::json_string;

std::string failed(const std::string& why) {
  return "{\"formula\":null,\"agents\":null,\"clauses\":null,\"error\":" +
         json_string(why) + "}";
}

// No agents give "[]", and 1 and 2 give "[1,2]".
std::string agent_list(const std::vector<problems::cl_agent>& agents) {
  std::string out;
  for (problems::cl_agent a : agents)
    out += (out.empty() ? "" : ",") + std::to_string(a);
  return "[" + out + "]";
}

} // namespace

std::string cl_problem_json(std::string_view text) {
  auto read = problems::read_cl_problem(text);
  if (const auto* error = std::get_if<problems::cl_syntax_error>(&read))
    return failed(problems::describe(*error));
  const auto& problem = std::get<problems::cl_problem>(read);
  auto translated = problems::translate_cl_problem(problem);
  if (const auto* why = std::get_if<std::string>(&translated))
    return failed(*why);
  // Both error cases have returned by now, so this std::get cannot throw. The clause count below
  // comes from the problem as read, not from its translation.
  const auto& t = std::get<problems::cl_translation>(translated);
  return "{\"formula\":" + json_string(t.formula) +
         ",\"agents\":" + agent_list(t.agents) +
         ",\"clauses\":" + std::to_string(problem.clauses.size()) +
         ",\"error\":null}";
}

} // namespace vorn::web

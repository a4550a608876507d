#pragma once
// A coalition-logic problem file, opened or pasted on the page, as the ATL
// formula that vorn-check decides for it.

#include <string>
#include <string_view>

namespace vorn::web {

// {"formula": the formula in vorn's syntax, or null,
//  "agents": [the agents it ranges over, ascending], or null,
//  "clauses": the problem's number of clauses, or null,
//  "error": null, or why the text is no problem: "line L, column C: ..."
//    when it does not read, or why it cannot be translated}
std::string cl_problem_json(std::string_view text);

} // namespace vorn::web

#pragma once
// What the page shows of a spec file: its requirements and
// checks, the consistency of the requirements (a decision, with the graphs
// and the model when asked for), the answer to each check with the
// decision behind it (a countermodel when the check is not entailed), and
// for inconsistent requirements the conflicting ones by name and line.

#include "embed/Vorn_embed.hpp"

#include <string>
#include <string_view>

namespace vorn::web {

// {"error": null, or why the text is no spec that can be asked:
//    {"kind": "reading" (the text is at fault) | "decision" (a decision
//     failed: memory, stack), "line": from 1, or null when no one line is
//     at fault, "column": from 1, or null, "message"},
//  "agents": the declared agents, in order,
//  "requirements": [{"name", "line", "last_line", "text"}] as written,
//  "consistency": null after an error, else {"verdict": "satisfiable" |
//    "unsatisfiable" | "error" | "stopped", "decision": the decision's JSON
//    (decision_json), made with the options},
//  "checks": [{"name", "line", "last_line", "text", "verdict": "entailed" |
//    "not entailed" | the decision's own, "decision": its JSON, made
//    without graphs, with a model when the options ask for one}]; empty
//    after an error,
//  "core": null, or for unsatisfiable requirements a minimal conflicting
//    set of them, [{"name", "line", "last_line", "text"}] in file order,
//  "core_problem": why the core search stopped, else null}
std::string spec_json(std::string_view text,
                               const embed::decide_options& options);

} // namespace vorn::web

#pragma once
// What the page shows of a decision, as one JSON object: the record of the
// decision, the console's wording of its verdict, both graphs as the DOT
// that vorn-check --dot writes with the vertices' names and formula sets
// beside it, and the game model as the DOT and JSON that vorn-check --model
// writes.

#include "embed/Vorn_embed.hpp"
#include "web/Explanation.hpp"

#include <string>

namespace vorn::web {

// The decision's record in its JSON form (formats/Decision_record.hpp), the
// formula being the explained text, its core the explanation's, and the
// explanation's own exact-engine trace when the graphs were copied; beside
// it:
//  "message": "The formula is satisfiable." | "Error : <vorn's message>",
//  "error_position": byte offset of a lexing or parsing error, else null,
//  "pretableau", "tableau": null unless the graphs were copied, else
//    {"dot": the digraph, "edges": the number of edges,
//     "vertices": [{"name", "kind": "prestate" | "state", "inconsistent",
//                   "formulae"}], the i-th being node "v<i>" of the DOT},
//  "model": null unless a model was built, else
//    {"dot", "json": the model's picture and file, "states": its number of
//     states, "states_before_shrinking", "certified": whether the model
//     checker finds the formula true at its initial state, "seconds": the
//     processor time to build, shrink and check it, "holds": per state, the
//     line texts of the formula's subformulas that hold there},
//  "core_problem": why the core search stopped, else null.
std::string decision_json(const embed::decision& d,
                          const explanation& e = {});

// The 42 example formulas of vorn's menu as a JSON array of strings.
std::string examples_json();

} // namespace vorn::web

#pragma once
// What the page shows of a decision, as one JSON object: the verdict and the
// console's wording of it, the place of a reading error, the four counts, the
// seconds of each phase, both graphs as the DOT that vorn-check --dot writes
// with the vertices' names and formula sets beside it, and the game model as
// the DOT and JSON that vorn-check --model writes.

#include "embed/Vorn_embed.hpp"

#include <string>

namespace vorn::web {

// {"verdict": "satisfiable" | "unsatisfiable" | "error",
//  "message": "The formula is satisfiable." | "Error : <vorn's message>",
//  "error_position": byte offset of a lexing or parsing error, else null,
//  "counts": {"pretableau_prestates", "pretableau_states",
//             "tableau_prestates", "tableau_states"},
//  "seconds": {"construction", "prestate_elimination", "state_elimination"},
//  "pretableau", "tableau": null unless the graphs were copied, else
//    {"dot": the digraph, "edges": the number of edges,
//     "vertices": [{"name", "kind": "prestate" | "state", "inconsistent",
//                   "formulae"}], the i-th being node "v<i>" of the DOT},
//  "model": null unless a model was built, else
//    {"dot", "json": the model's picture and file, "states": its number of
//     states, "states_before_shrinking", "certified": whether the model
//     checker finds the formula true at its initial state, "seconds": the
//     processor time to build, shrink and check it},
//  "model_problem": why no model was built for a satisfiable formula whose
//    model was asked for, else null}
std::string decision_json(const embed::decision& d);

// The 42 example formulas of vorn's menu as a JSON array of strings.
std::string examples_json();

} // namespace vorn::web

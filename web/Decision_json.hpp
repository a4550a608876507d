#pragma once
// What the page shows of a decision, as one JSON object: the engine, the
// verdict and the console's wording of it, the place of a reading error, the
// exact engine's four counts and seconds of each phase or the fast engine's
// figures, both graphs as the DOT that vorn-check --dot writes
// with the vertices' names and formula sets beside it, and the game model as
// the DOT and JSON that vorn-check --model writes.

#include "embed/Vorn_embed.hpp"
#include "web/Explanation.hpp"

#include <string>

namespace vorn::web {

// {"engine": "exact" | "fast",
//  "verdict": "satisfiable" | "unsatisfiable" | "error",
//  "message": "The formula is satisfiable." | "Error : <vorn's message>",
//  "error_position": byte offset of a lexing or parsing error, else null,
//  "counts": null with the fast engine, else {"pretableau_prestates",
//    "pretableau_states", "tableau_prestates", "tableau_states"},
//  "seconds": null with the fast engine, else {"construction",
//    "prestate_elimination", "state_elimination"},
//  "fast": null with the exact engine, else {"seconds": the processor time
//    of the whole decision, "prestates", "states", "sat_calls",
//    "cache_hits", "eliminated", "learnt", "rounds"},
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
//    model was asked for, else null,
//  "eliminated": null unless the exact engine's trace was asked for, else
//    [{"vertex", "phase", "round", "rule", "reason"}] in the order of
//    removal,
//  "core": null, or for an unsatisfiable text of several conjuncts the
//    conflicting ones, [{"first", "last": 1-based byte columns, "text"}],
//  "core_problem": why the core search stopped, else null,
//  "listing": both graphs' listings as "vorn -o -v" prints them (see
//    listings_of_graphs), else null,
//  "agent_names": the names of named agents, agent 1's first, else []}
// With a model, "model" also has "holds": per state, the line texts of the
// formula's subformulas that hold there.
std::string decision_json(const embed::decision& d,
                          const explanation& e = {});

// The 42 example formulas of vorn's menu as a JSON array of strings.
std::string examples_json();

} // namespace vorn::web

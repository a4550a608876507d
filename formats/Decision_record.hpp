#pragma once
// The record of one decision as the tools pass it on and write it out: the
// verdict and figures of the embedding's decision (without its graphs and
// model), what was asked beside it (model, core, explanation), where its
// formula was read, and the problems met on the way. Its JSON form is the
// one the child processes of a batch send back.

#include "embed/Formula_reader.hpp"
#include "embed/Vorn_embed.hpp"
#include "questions/Spec_questions.hpp"
#include "questions/Unsat_core.hpp"

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::formats {

struct decision_record {
  // Where the formula was read: a file name, "-f" or "-" for standard input,
  // and the line there (for -f, its rank among -f); the formula as written.
  std::string source;
  std::size_t line = 0;
  std::string formula;
  embed::engine engine = embed::engine::exact;
  // stopped: the timeout or a stop request ended the decision first.
  embed::verdict verdict = embed::verdict::error;
  std::string error_message; // for verdict::error
  std::optional<embed::reading_failure> failure; // a text that cannot be read
  // The exact engine's tableau counts and phase times, the fast engine's
  // figures, and the processor time of the whole decision.
  embed::graph_counts counts;
  embed::phase_times times;
  embed::fast_figures figures;
  double seconds = 0;
  // With a model asked for: its number of states and whether the formula
  // holds at its initial state, the processor time to build, shrink and
  // check it, or why none was built.
  std::optional<std::size_t> model_states;
  std::optional<bool> certified;
  double model_seconds = 0;
  std::string model_problem;
  // With a core asked for: the columns of the core's conjuncts in the
  // formula, and the processor time of the search.
  std::optional<std::vector<questions::column_span>> core;
  double core_seconds = 0;
  // With an explanation asked for: the vertices elimination removed.
  std::optional<std::vector<embed::eliminated_vertex>> eliminated;
  // A question's record (a spec's consistency or the entailment
  // of its check `name`, a formula's validity or equivalence): the verdict
  // answers it (answer_text).
  std::optional<questions::question> asked;
  std::string name;
  // With a core asked of an inconsistent spec: its conflicting
  // requirements, in order.
  std::optional<std::vector<problems::spec_entry>> requirement_core;
  // With redundancy asked of a spec: the names of the
  // requirements that the others entail.
  std::optional<std::vector<std::string>> redundant;
  // What went wrong beside the decision (a picture not written).
  std::vector<std::string> problems;

  // The verdict is satisfiable or unsatisfiable: the figures mean something.
  bool decided() const;
};

// The record of a decision: its verdict, failure, counts, times and figures,
// the model's summary when it has one, the eliminated vertices when
// explanations were asked for.
decision_record record_of(const embed::decision& d, bool with_explanation);

// The JSON form of a record:
// {"source", "line", "formula",
//  "engine": "exact" | "fast",
//  "verdict": "satisfiable" | "unsatisfiable" | "error" | "stopped",
//  "error_message": for an error, else null,
//  "failure": for a text that cannot be read, else null: {"kind": "lexing" |
//    "parsing" | "too deep" | "agent number too large", "offset", "column",
//    "found", "expected"} (embed::reading_failure),
//  "counts": null with the fast engine, else {"pretableau_prestates",
//    "pretableau_states", "tableau_prestates", "tableau_states"},
//  "seconds": null with the fast engine, else the phases' processor seconds
//    {"construction", "prestate_elimination", "state_elimination"},
//  "fast": null with the exact engine, else {"seconds": the processor time
//    of the whole decision, "prestates", "states", "sat_calls",
//    "cache_hits", "eliminated", "learnt", "rounds"},
//  "processor_seconds": the processor time of the whole decision,
//  "model_states", "certified": null without a model, "model_seconds",
//  "model_problem": null or why no model was built,
//  "core": null, or [{"first", "last": 1-based byte columns, "text"}],
//  "core_seconds",
//  "eliminated": null, or [{"vertex", "phase", "round", "rule", "reason"}],
//  "requirement_core": null, or [{"name", "line", "text", "column"}],
//  "redundant": null, or [name],
//  "problems": [text]}
// (what a question asked is the parent's to know: not in the JSON form)
nlohmann::ordered_json record_value(const decision_record& r);

// The JSON form as one line (no line end), and back; nullopt for a cut or
// foreign text. Strings that are not UTF-8 have their bad bytes replaced by
// U+FFFD.
std::string record_json(const decision_record& r);
std::optional<decision_record> record_from_json(std::string_view text);

} // namespace vorn::formats

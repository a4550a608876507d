#pragma once
// What the page explains beside the decision: the conflicting conjuncts of
// an unsatisfiable formula, and for a model, which of the formula's
// subformulas hold at each of its states.

#include "embed/Vorn_embed.hpp"
#include "questions/Unsat_core.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::web {

struct explanation {
  // The core of an unsatisfiable text of several conjuncts (byte columns).
  std::optional<std::vector<questions::column_span>> core;
  std::string core_problem; // why the search found none, when it stopped
  std::string text;         // the text the columns count in
  // For a model: per state, the line texts of the subformulas of the
  // formula that hold there, each operand before the formulas made of it.
  std::vector<std::vector<std::string>> holds;
};

// Explains a decision of text, read in the extended language over the
// options' declared agents (the engine's options are those of the
// decision); the core only when with_core. Never throws; what cannot be
// explained is left empty.
explanation explain(std::string_view text, const embed::decision& d,
                    const embed::decide_options& options,
                    bool with_core = true);

} // namespace vorn::web

#pragma once
// The record of one formula of a batch and its text, CSV and JSON forms.

#include "embed/Vorn_embed.hpp"
#include "questions/Unsat_core.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::tools {

enum class output_format { text, csv, json };

// The outcome of one formula as vorn-check reports it.
struct check_record {
  std::string source;   // "-f", a file name, or "-" for standard input
  std::size_t line = 0; // the line in the source; for -f, its rank among -f
  std::string formula;  // as written
  // "satisfiable", "unsatisfiable", "error: <message>" or "timeout".
  std::string verdict;
  bool decided = false; // counts and times are meaningful
  // The exact engine's records carry its tableau counts and phase times; the
  // fast engine's carry none of them (empty fields, null in JSON) but the
  // whole time and its own figures.
  embed::engine engine = embed::engine::exact;
  embed::graph_counts counts;
  embed::phase_times times;
  double seconds = 0;
  embed::fast_figures figures;
  // With models asked for, the records carry model_states, certified and
  // model_seconds (the processor time to build, shrink and check the
  // model): null (empty) when there is no model.
  bool with_model = false;
  std::optional<std::size_t> model_states;
  std::optional<bool> certified;
  double model_seconds = 0;
  // With cores asked for, the records carry core, the columns of the core's
  // conjuncts in the formula (and in text and JSON their texts), and
  // core_seconds (the processor time of the search): null (empty) when
  // there is no core.
  bool with_core = false;
  std::optional<std::vector<column_span>> core;
  double core_seconds = 0;
  // With explanations asked for, the records carry eliminated: the vertices
  // that elimination removed, in order (null, empty, when not decided).
  bool with_explanation = false;
  std::optional<std::vector<embed::eliminated_vertex>> eliminated;
};

// The first line of a CSV report, with its line end. The number columns
// depend on the engine; the model columns, then the core columns, then the
// eliminated column come last when asked for.
std::string csv_header(embed::engine engine = embed::engine::exact,
                       bool with_model = false, bool with_core = false,
                       bool with_explanation = false);

// One record in the given format, with its line end (CRLF for CSV, LF
// otherwise).
std::string format_record(const check_record& r, output_format format);

// Seconds as printed in every format: fixed, six decimals.
std::string seconds_text(double seconds);

} // namespace vorn::tools

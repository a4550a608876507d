#pragma once
// The text, CSV and JSON lines of vorn-check's records.

#include "formats/Decision_record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::formats {

enum class output_format { text, csv, json };

// The columns of a batch's records beside the leading ones and the figures
// of its engine: with models asked for, model_states, certified and
// model_seconds (null, empty, when there is no model); with cores, core (the
// columns of the core's conjuncts, in text and JSON with their texts) and
// core_seconds; with explanations, eliminated (the vertices removed, in
// order; null, empty, when not decided).
// With questions (spec files, --valid, --equivalent-to), the
// columns question and name (the check's); with redundancy asked,
// redundant (the names of a spec's redundant requirements).
struct record_columns {
  bool with_model = false;
  bool with_core = false;
  bool with_explanation = false;
  bool with_questions = false;
  bool with_redundant = false;
};

// The first line of a CSV report, with its line end. The number columns
// depend on the engine; the model columns, then the core columns, then the
// eliminated column come last when asked for.
std::string csv_header(embed::engine engine = embed::engine::exact,
                       bool with_model = false, bool with_core = false,
                       bool with_explanation = false);
std::string csv_header(embed::engine engine, const record_columns& columns);

// One record in the given format, with its line end (CRLF for CSV, LF
// otherwise). The verdict is "satisfiable", "unsatisfiable", "error:
// <message>" or "timeout"; the figures are those of the record's engine,
// empty (null) when it is not decided: the exact engine's tableau counts and
// phase times, or for the fast engine four empty tableau counts, the time of
// the whole decision and its own figures.
std::string format_record(const decision_record& r,
                          const record_columns& columns, output_format format);

// The verdict as a record prints it; a question's record prints its answer
// ("entailed", "not valid", ...).
std::string verdict_text(const decision_record& r);

// Seconds as printed in every format: fixed, six decimals.
std::string seconds_text(double seconds);

} // namespace vorn::formats

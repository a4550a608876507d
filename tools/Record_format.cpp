/*
 * Writes one check record as a line of text, CSV or JSON. format_record picks the writer, and the
 * three writers share figures for the counts and times and, for CSV and JSON, model_fields for the
 * model values. The names in `columns` serve both the CSV header and the JSON keys of the figures,
 * so their order ties the formats together. A CSV file lines up only if csv_header gets the same
 * with_model as the records after it.
 */
#include "tools/Record_format.hpp"

#include "tools/Text_escape.hpp"

#include <array>
#include <cstdio>

namespace vorn::tools {
namespace {

// The columns of a record; the figures start at the fifth.
const std::array<const char*, 11> columns{
    "source",
    "line",
    "formula",
    "verdict",
    "pretableau_prestates",
    "pretableau_states",
    "tableau_prestates",
    "tableau_states",
    "construction_seconds",
    "prestate_elimination_seconds",
    "state_elimination_seconds",
};
constexpr std::size_t first_figure = 4;
constexpr std::size_t figure_count = 7;
// Catches a column added without a matching figure, but not a changed order: figures must list its
// values in the order of the names from index 4 on.
static_assert(columns.size() == first_figure + figure_count);

std::array<std::string, figure_count> figures(const check_record& r) {
  return {std::to_string(r.counts.pretableau_prestates),
          std::to_string(r.counts.pretableau_states),
          std::to_string(r.counts.tableau_prestates),
          std::to_string(r.counts.tableau_states),
          seconds_text(r.times.construction),
          seconds_text(r.times.prestate_elimination),
          seconds_text(r.times.state_elimination)};
}

// The model columns, in JSON notation (null when empty).
struct model_columns {
  std::string states, certified, seconds;
};
// The seconds depend on model_states, not on their own value: without a model they are "null",
// even if model_seconds holds a number.
model_columns model_fields(const check_record& r) {
  return {r.model_states ? std::to_string(*r.model_states) : "null",
          r.certified ? (*r.certified ? "true" : "false") : "null",
          r.model_states ? seconds_text(r.model_seconds) : "null"};
}

std::string text_record(const check_record& r) {
  std::string out = visible_text(r.source) + ":" + std::to_string(r.line) +
                    ": " + visible_text(r.verdict);
  if (r.decided) {
    auto f = figures(r);
    out += "  pre-tableau " + f[0] + "+" + f[1] + "  tableau " + f[2] + "+" +
           f[3] + "  seconds " + f[4] + " " + f[5] + " " + f[6];
  }
  // An unset certified reads as "not certified" here, whereas JSON keeps the two apart as null and
  // false.
  if (r.model_states)
    out += "  model " + std::to_string(*r.model_states) + " states " +
           (r.certified.value_or(false) ? "certified" : "not certified") +
           " in " + seconds_text(r.model_seconds) + " s";
  return out + "  " + visible_text(r.formula) + "\n";
}

std::string csv_record(const check_record& r) {
  std::string out = csv_field(r.source) + "," + std::to_string(r.line) + "," +
                    csv_field(r.formula) + "," + csv_field(r.verdict);
  if (r.decided) {
    for (const std::string& f : figures(r))
      out += "," + f;
  } else {
    // Seven commas give seven empty fields, one per figure, so the later columns stay in place.
    // They must change along with figure_count.
    out += ",,,,,,,";
  }
  // with_model decides whether the columns exist, and the optional values only whether they are
  // filled. A record without a model thus still adds three empty fields.
  if (r.with_model) {
    const model_columns m = model_fields(r);
    out += "," + (r.model_states ? m.states : "") + "," +
           (r.certified ? m.certified : "") + "," +
           (r.model_states ? m.seconds : "");
  }
  return out + "\r\n";
}

std::string json_record(const check_record& r) {
  std::string out = "{\"source\":" + json_string(r.source) +
                    ",\"line\":" + std::to_string(r.line) +
                    ",\"formula\":" + json_string(r.formula) +
                    ",\"verdict\":" + json_string(r.verdict);
  // The figures are null when the formula was not decided.
  const auto f = figures(r);
  // Figure i belongs to column 4 + i: i = 0 is "pretableau_prestates" and i = 6 is
  // "state_elimination_seconds".
  for (std::size_t i = 0; i < f.size(); ++i)
    out += ",\"" + std::string(columns[first_figure + i]) +
           "\":" + (r.decided ? f[i] : "null");
  if (r.with_model) {
    const model_columns m = model_fields(r);
    out += ",\"model_states\":" + m.states + ",\"certified\":" + m.certified +
           ",\"model_seconds\":" + m.seconds;
  }
  return out + "}\n";
}

} // namespace

std::string csv_header(bool with_model) {
  std::string out;
  for (const char* c : columns)
    out += (out.empty() ? "" : ",") + std::string(c);
  if (with_model)
    out += ",model_states,certified,model_seconds";
  return out + "\r\n";
}

std::string seconds_text(double seconds) {
  char buf[64];
  // A negative time is written as 0.000000. snprintf cuts a longer result to the buffer, so a huge
  // value cannot overrun it.
  std::snprintf(buf, sizeof buf, "%.6f", seconds < 0 ? 0.0 : seconds);
  return buf;
}

std::string format_record(const check_record& r, output_format format) {
  switch (format) {
  case output_format::csv:
    return csv_record(r);
  case output_format::json:
    return json_record(r);
  case output_format::text:
    break;
  }
  // Text is handled after the switch so that the function returns a value on every path.
  return text_record(r);
}

} // namespace vorn::tools

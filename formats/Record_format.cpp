/*
 * Turns a decision_record into a text, CSV or JSON record; format_record picks the writer. The
 * three share numbers for the engine's figures, verdict_text for the outcome and seconds_text for
 * times. Names and values are paired by position alone, so number_columns and numbers must keep
 * one order, and csv_header and csv_record must add their optional columns in the same sequence.
 */
#include "formats/Record_format.hpp"

#include "formats/Counted.hpp"
#include "formats/Text_escape.hpp"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

namespace vorn::formats {
namespace {

// Every record starts with these columns; its numbers follow.
const std::array<const char*, 4> leading_columns{"source", "line", "formula",
                                                 "verdict"};

// The exact engine's numbers: its counts and the phase times.
const std::array<const char*, 7> exact_number_columns{
    "pretableau_prestates",
    "pretableau_states",
    "tableau_prestates",
    "tableau_states",
    "construction_seconds",
    "prestate_elimination_seconds",
    "state_elimination_seconds",
};

// The fast engine's numbers: the four count columns, always empty since it
// builds no tableau, then the time of the whole decision and its figures.
const std::array<const char*, 12> fast_number_columns{
    "pretableau_prestates",
    "pretableau_states",
    "tableau_prestates",
    "tableau_states",
    "seconds",
    "prestates",
    "states",
    "sat_calls",
    "cache_hits",
    "eliminated",
    "learnt",
    "rounds",
};
// numbers fills this many leading places with empty values, and fast_text_figures starts printing
// after them. With the eight figures that follow they match the twelve names of
// fast_number_columns.
constexpr std::size_t fast_empty_count_columns = 4;

std::vector<const char*> number_columns(embed::engine engine) {
  if (engine == embed::engine::fast)
    return {fast_number_columns.begin(), fast_number_columns.end()};
  return {exact_number_columns.begin(), exact_number_columns.end()};
}

// The record's numbers, one per number column; empty where there is none
// (a record not decided has none at all).
std::vector<std::optional<std::string>> numbers(const decision_record& r) {
  std::vector<std::optional<std::string>> out;
  if (r.engine == embed::engine::fast) {
    const embed::fast_figures& f = r.figures;
    out.assign(fast_empty_count_columns, std::nullopt);
    // The order must be that of fast_number_columns after its four count columns: the first value
    // here lands at index 4, "seconds", the last at index 11, "rounds".
    for (const std::string& value :
         {seconds_text(r.seconds), std::to_string(f.prestates),
          std::to_string(f.states), std::to_string(f.sat_calls),
          std::to_string(f.cache_hits), std::to_string(f.eliminated),
          std::to_string(f.learnt), std::to_string(f.rounds)})
      out.push_back(value);
  } else {
    for (const std::string& value :
         {std::to_string(r.counts.pretableau_prestates),
          std::to_string(r.counts.pretableau_states),
          std::to_string(r.counts.tableau_prestates),
          std::to_string(r.counts.tableau_states),
          seconds_text(r.times.construction),
          seconds_text(r.times.prestate_elimination),
          seconds_text(r.times.state_elimination)})
      out.push_back(value);
  }
  // The size stays, so an undecided record still fills its columns: seven empty values for the
  // exact engine, twelve for the fast one. A CSV row would otherwise shift its later fields to the
  // left.
  if (!r.decided())
    out.assign(out.size(), std::nullopt);
  return out;
}

// The model columns, in JSON notation (null when empty).
struct model_columns {
  std::string states, certified, seconds;
};
// The time depends on model_states, not on its own value: without a model, model_seconds may be 0,
// which would read as a measurement. csv_record tests the same fields again to write an empty
// field in place of null.
model_columns model_fields(const decision_record& r) {
  return {r.model_states ? std::to_string(*r.model_states) : "null",
          r.certified ? (*r.certified ? "true" : "false") : "null",
          r.model_states ? seconds_text(r.model_seconds) : "null"};
}

// A span as "FIRST-LAST".
std::string span_text(questions::column_span s) {
  return std::to_string(s.first) + "-" + std::to_string(s.last);
}

// A spec's requirement as a core shows it: "safety (line 3)".
std::string requirement_text(const problems::spec_entry& e) {
  return e.name + " (line " + std::to_string(e.line) + ")";
}

// "  core 1-1 \"p\", 9-10 \"~p\" in 0.000100 s", or for a spec
// "  core safety (line 3), delivery (line 4) in ...", or "" without a core.
std::string text_core(const decision_record& r) {
  // A requirement core takes the place of a column core when a record has both.
  if (r.requirement_core) {
    std::string out = "  core";
    for (std::size_t i = 0; i < r.requirement_core->size(); ++i)
      out += (i == 0 ? " " : ", ") +
             visible_text(requirement_text((*r.requirement_core)[i]));
    return out + " in " + seconds_text(r.core_seconds) + " s";
  }
  if (!r.core)
    return "";
  std::string out = "  core";
  for (std::size_t i = 0; i < r.core->size(); ++i)
    out += (i == 0 ? " " : ", ") + span_text((*r.core)[i]) + " \"" +
           visible_text(questions::text_of(r.formula, (*r.core)[i])) + "\"";
  return out + " in " + seconds_text(r.core_seconds) + " s";
}

// The core column of CSV: "1-1 9-10", for a spec its
// requirements' names ("safety delivery"), "" without a core.
std::string csv_core(const decision_record& r) {
  std::string out;
  if (r.requirement_core)
    for (const problems::spec_entry& e : *r.requirement_core)
      out += (out.empty() ? "" : " ") + e.name;
  for (const questions::column_span& s : r.core.value_or(std::vector<questions::column_span>{}))
    out += (out.empty() ? "" : " ") + span_text(s);
  return out;
}

// The fragment starts with a comma because json_record appends it to an open object. An element
// has name, line and text for a requirement, or first, last and text for a span, so a reader has
// to tell them apart by their members. Without a core, both core and core_seconds are null.
std::string json_core(const decision_record& r) {
  if (r.requirement_core) {
    std::string out;
    for (const problems::spec_entry& e : *r.requirement_core)
      out += std::string(out.empty() ? "" : ",") +
             "{\"name\":" + json_string(e.name) +
             ",\"line\":" + std::to_string(e.line) +
             ",\"text\":" + json_string(e.text) + "}";
    return ",\"core\":[" + out + "],\"core_seconds\":" +
           seconds_text(r.core_seconds);
  }
  if (!r.core)
    return ",\"core\":null,\"core_seconds\":null";
  std::string out;
  for (const questions::column_span& s : *r.core)
    out += std::string(out.empty() ? "" : ",") +
           "{\"first\":" + std::to_string(s.first) +
           ",\"last\":" + std::to_string(s.last) +
           ",\"text\":" + json_string(text_of(r.formula, s)) + "}";
  return ",\"core\":[" + out + "],\"core_seconds\":" +
         seconds_text(r.core_seconds);
}

// One line per removed vertex, after the record's own line:
// "  S3 E2, state elimination round 1: S3 is inconsistent: ...".
std::string text_eliminated(const decision_record& r) {
  std::string out;
  for (const embed::eliminated_vertex& e :
       r.eliminated.value_or(std::vector<embed::eliminated_vertex>{}))
    out += "  " + e.vertex + " " + e.rule + ", " + e.phase + " round " +
           std::to_string(e.round) + ": " + visible_text(e.reason) + "\n";
  return out;
}

// The eliminated column of CSV: "P1 prestate 1;S3 E2 1" (vertex, rule,
// round), reasons left to the other formats.
std::string csv_eliminated(const decision_record& r) {
  std::string out;
  for (const embed::eliminated_vertex& e :
       r.eliminated.value_or(std::vector<embed::eliminated_vertex>{}))
    out += (out.empty() ? "" : ";") + e.vertex + " " + e.rule + " " +
           std::to_string(e.round);
  return out;
}

std::string json_eliminated(const decision_record& r) {
  // Null means that the record has no list; a list without entries gives [], so the two stay
  // distinct.
  if (!r.eliminated)
    return ",\"eliminated\":null";
  std::string out;
  for (const embed::eliminated_vertex& e : *r.eliminated)
    out += std::string(out.empty() ? "" : ",") +
           "{\"vertex\":" + json_string(e.vertex) +
           ",\"phase\":" + json_string(e.phase) +
           ",\"round\":" + std::to_string(e.round) +
           ",\"rule\":" + json_string(e.rule) +
           ",\"reason\":" + json_string(e.reason) + "}";
  return ",\"eliminated\":[" + out + "]";
}

// Call this only for a decided record: numbers leaves the entries empty otherwise, and they are
// dereferenced here without a test. Indexes 0 to 3 are the counts, 4 to 6 the phase times, as in
// exact_number_columns.
std::string exact_text_numbers(const decision_record& r) {
  const auto f = numbers(r);
  return "  pre-tableau " + *f[0] + "+" + *f[1] + "  tableau " + *f[2] + "+" +
         *f[3] + "  seconds " + *f[4] + " " + *f[5] + " " + *f[6];
}

// Needs a decided record of the fast engine, since the entries are dereferenced. Skipping the four
// empty counts, it gives for example "  seconds 0.001200 prestates 5 states 3 ...", with two
// spaces only before the first name.
std::string fast_text_figures(const decision_record& r) {
  const auto f = numbers(r);
  const auto names = number_columns(embed::engine::fast);
  std::string out;
  for (std::size_t i = fast_empty_count_columns; i < f.size(); ++i)
    out += (out.empty() ? "  " : " ") + std::string(names[i]) + " " + *f[i];
  return out;
}

// The names of a spec's redundant requirements, joined by sep.
std::string redundant_names(const decision_record& r, const char* sep) {
  std::string out;
  for (const std::string& name : r.redundant.value_or(std::vector<std::string>{}))
    out += (out.empty() ? "" : sep) + name;
  return out;
}

// No list gives no text at all, while an empty list prints "none": redundancy was asked for, but
// no requirement was found redundant.
std::string text_redundant(const decision_record& r) {
  if (!r.redundant)
    return "";
  return "  redundant " +
         (r.redundant->empty() ? std::string("none")
                               : visible_text(redundant_names(r, ", ")));
}

// The formula as a text record shows it: a check's with its name.
std::string text_formula(const decision_record& r) {
  const std::string named =
      r.asked == questions::question::entailment ? r.name + ": " + r.formula : r.formula;
  return visible_text(named);
}

std::string json_list(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items)
    out += (out.empty() ? "" : ",") + json_string(item);
  return "[" + out + "]";
}

std::string text_record(const decision_record& r) {
  std::string out = visible_text(r.source) + ":" + std::to_string(r.line) +
                    ": " + visible_text(verdict_text(r));
  // This guard is what lets the two functions dereference the figures; an undecided record goes
  // from its verdict straight to the optional parts.
  if (r.decided())
    out += r.engine == embed::engine::fast ? fast_text_figures(r)
                                           : exact_text_numbers(r);
  // A missing certified counts as not certified here, whereas CSV and JSON keep it apart as empty
  // or null.
  if (r.model_states)
    out += "  model " + counted(*r.model_states, "state") + " " +
           (r.certified.value_or(false) ? "certified" : "not certified") +
           " in " + seconds_text(r.model_seconds) + " s";
  return out + text_core(r) + text_redundant(r) + "  " + text_formula(r) +
         "\n" + text_eliminated(r);
}

// Each optional group is governed by the batch's columns and not by what the record holds, so that
// rows line up with the header: a record without a model still writes three empty fields when
// models were asked for.
std::string csv_record(const decision_record& r, const record_columns& c) {
  std::string out = csv_field(r.source) + "," + std::to_string(r.line) + "," +
                    csv_field(r.formula) + "," + csv_field(verdict_text(r));
  for (const auto& f : numbers(r))
    out += "," + f.value_or("");
  if (c.with_model) {
    const model_columns m = model_fields(r);
    out += "," + (r.model_states ? m.states : "") + "," +
           (r.certified ? m.certified : "") + "," +
           (r.model_states ? m.seconds : "");
  }
  if (c.with_core)
    out += "," + csv_core(r) + "," +
           (r.core ? seconds_text(r.core_seconds) : "");
  if (c.with_explanation)
    out += "," + csv_field(csv_eliminated(r));
  if (c.with_questions)
    out += "," + std::string(r.asked ? questions::question_name(*r.asked) : "") + "," +
           csv_field(r.name);
  if (c.with_redundant)
    out += "," + csv_field(redundant_names(r, " "));
  return out + "\r\n";
}

// The question is written when the record has one, whatever the columns say, and the name only for
// an entailment. The groups after the numbers follow the columns, with null where the record has
// nothing to show.
std::string json_record(const decision_record& r, const record_columns& c) {
  std::string out = "{\"source\":" + json_string(r.source) +
                    ",\"line\":" + std::to_string(r.line) +
                    ",\"formula\":" + json_string(r.formula);
  if (r.asked)
    out += ",\"question\":" + json_string(questions::question_name(*r.asked));
  if (r.asked == questions::question::entailment)
    out += ",\"name\":" + json_string(r.name);
  out += ",\"verdict\":" + json_string(verdict_text(r));
  const auto names = number_columns(r.engine);
  const auto f = numbers(r);
  for (std::size_t i = 0; i < f.size(); ++i)
    out += ",\"" + std::string(names[i]) + "\":" + f[i].value_or("null");
  if (c.with_model) {
    const model_columns m = model_fields(r);
    out += ",\"model_states\":" + m.states + ",\"certified\":" + m.certified +
           ",\"model_seconds\":" + m.seconds;
  }
  if (c.with_core)
    out += json_core(r);
  if (c.with_explanation)
    out += json_eliminated(r);
  if (c.with_redundant)
    out += ",\"redundant\":" + (r.redundant ? json_list(*r.redundant) : "null");
  return out + "}\n";
}

} // namespace

std::string csv_header(embed::engine engine, bool with_model, bool with_core,
                       bool with_explanation) {
  // The braces select the overload that takes record_columns; its last two flags, not given here,
  // stay false, so this header has no question, name or redundant column.
  return csv_header(engine, {with_model, with_core, with_explanation});
}

std::string csv_header(embed::engine engine, const record_columns& columns) {
  const bool with_model = columns.with_model;
  const bool with_core = columns.with_core;
  const bool with_explanation = columns.with_explanation;
  std::string out;
  for (const char* c : leading_columns)
    out += (out.empty() ? "" : ",") + std::string(c);
  // Without optional groups the exact engine gives 4 + 7 = 11 columns and the fast engine 4 + 12 =
  // 16.
  for (const char* c : number_columns(engine))
    out += "," + std::string(c);
  if (with_model)
    out += ",model_states,certified,model_seconds";
  if (with_core)
    out += ",core,core_seconds";
  if (with_explanation)
    out += ",eliminated";
  if (columns.with_questions)
    out += ",question,name";
  if (columns.with_redundant)
    out += ",redundant";
  return out + "\r\n";
}

std::string seconds_text(double seconds) {
  char buf[64];
  // A negative time prints as zero. Rounding to six decimals turns 0.0000004 into "0.000000", and
  // snprintf cuts a text too long for the buffer instead of writing past its end.
  std::snprintf(buf, sizeof buf, "%.6f", seconds < 0 ? 0.0 : seconds);
  return buf;
}

std::string verdict_text(const decision_record& r) {
  // An answer needs a verdict of satisfiable or unsatisfiable; a question whose decision failed,
  // was stopped or reached the memory limit goes on to the plain texts below.
  if (r.asked && r.decided())
    return questions::answer_text(*r.asked, r.verdict);
  // A stop request prints as "timeout" too, since it shares the stopped verdict. The verdicts that
  // break out take their text from verdict_name. With no default case, a compiler can warn when an
  // enumerator is added and not handled here.
  switch (r.verdict) {
  case embed::verdict::error:
    return "error: " + r.error_message;
  case embed::verdict::stopped:
    return "timeout";
  case embed::verdict::satisfiable:
  case embed::verdict::unsatisfiable:
  case embed::verdict::memory: // the --memory limit was reached
    break;
  }
  return embed::verdict_name(r.verdict);
}

std::string format_record(const decision_record& r,
                          const record_columns& columns, output_format format) {
  switch (format) {
  case output_format::csv:
    return csv_record(r, columns);
  case output_format::json:
    return json_record(r, columns);
  case output_format::text:
    break;
  }
  return text_record(r);
}

} // namespace vorn::formats

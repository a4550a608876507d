/*
 * Flattens an embed::decision into a decision_record, writes the record as one line of JSON and
 * reads such a line back. On the way out record_of copies the decision, record_value lays out the
 * object and record_json prints it; on the way in record_from_json parses and hands the object to
 * record_of_value. Each part has a writer ending in _json and a reader ending in _of that share
 * key names, so a key must change in both. What a record lacks is written as null under its key,
 * not left out, as the readers throw on a missing key; record_from_json turns that into an empty
 * result.
 */
#include "formats/Decision_record.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <utility>

namespace vorn::formats {
namespace {

// Written in the order of its keys, and read back the same way.
using json = nlohmann::ordered_json;

// A name and what it stands for, for reading names back.
template <class Value, std::size_t count = 4>
using names = std::array<std::pair<const char*, Value>, count>;

// The spellings must match embed::verdict_name, which writes them. The array size must equal the
// number of rows: a spare entry would hold a null name, which value_named must not compare with a
// string.
const names<embed::verdict, 5> verdict_names{{
    {"satisfiable", embed::verdict::satisfiable},
    {"unsatisfiable", embed::verdict::unsatisfiable},
    {"error", embed::verdict::error},
    {"stopped", embed::verdict::stopped},
    {"memory", embed::verdict::memory},
}};

// Reads back what failure_json writes through embed::reading_failure_name, so the spellings must
// agree with that function.
const names<embed::reading_failure_kind, 5> failure_kind_names{{
    {"lexing", embed::reading_failure_kind::lexing},
    {"parsing", embed::reading_failure_kind::parsing},
    {"too deep", embed::reading_failure_kind::too_deep},
    {"agent number too large", embed::reading_failure_kind::agent_too_large},
    {"agent names", embed::reading_failure_kind::agent_names},
}};

// The value a name stands for; a name of none is not a record.
template <class Value, std::size_t count>
Value value_named(const names<Value, count>& table, const std::string& name) {
  // A linear scan is enough for a handful of rows; the comparison is of characters, as name is a
  // std::string.
  for (const auto& [n, v] : table)
    if (name == n)
      return v;
  // Caught in record_from_json, where an unknown name makes the whole text no record.
  throw std::invalid_argument("unknown name: " + name);
}

embed::engine engine_named(const std::string& name) {
  if (name == "exact")
    return embed::engine::exact;
  if (name == "fast")
    return embed::engine::fast;
  throw std::invalid_argument("unknown engine: " + name);
}

// Tests presence, not the value: a certified of false is written as false, and null is left to
// mean that there was no model to check.
template <class T> json or_null(const std::optional<T>& v) {
  return v ? json(*v) : json(nullptr);
}

// Empty and null stand for each other: text_or_empty turns the null back into an empty string, so
// the round trip keeps the text.
json text_or_null(const std::string& s) {
  return s.empty() ? json(nullptr) : json(s);
}

std::string text_or_empty(const json& j) {
  return j.is_null() ? std::string() : j.get<std::string>();
}

// A braced list of pairs that each start with a string becomes a JSON object, here and in the
// writers below.
json failure_json(const embed::reading_failure& f) {
  return {{"kind", embed::reading_failure_name(f.kind)},
          {"offset", f.offset},
          {"column", f.column},
          {"found", f.found},
          {"expected", f.expected}};
}

embed::reading_failure failure_of(const json& j) {
  return {value_named(failure_kind_names, j.at("kind").get<std::string>()),
          j.at("offset").get<std::size_t>(), j.at("column").get<std::size_t>(),
          j.at("found").get<std::string>(), j.at("expected").get<std::string>(),
          {}}; // the extended language's message is the record's error_message
}

json counts_json(const embed::graph_counts& c) {
  return {{"pretableau_prestates", c.pretableau_prestates},
          {"pretableau_states", c.pretableau_states},
          {"tableau_prestates", c.tableau_prestates},
          {"tableau_states", c.tableau_states}};
}

// Filled by position: the four numbers share one type, so a swapped pair would compile and
// silently exchange the counts.
embed::graph_counts counts_of(const json& j) {
  return {j.at("pretableau_prestates").get<std::size_t>(),
          j.at("pretableau_states").get<std::size_t>(),
          j.at("tableau_prestates").get<std::size_t>(),
          j.at("tableau_states").get<std::size_t>()};
}

json times_json(const embed::phase_times& t) {
  return {{"construction", t.construction},
          {"prestate_elimination", t.prestate_elimination},
          {"state_elimination", t.state_elimination}};
}

embed::phase_times times_of(const json& j) {
  return {j.at("construction").get<double>(),
          j.at("prestate_elimination").get<double>(),
          j.at("state_elimination").get<double>()};
}

json figures_json(const embed::fast_figures& f) {
  return {{"prestates", f.prestates},   {"states", f.states},
          {"sat_calls", f.sat_calls},   {"cache_hits", f.cache_hits},
          {"eliminated", f.eliminated}, {"learnt", f.learnt},
          {"rounds", f.rounds}};
}

// By position too, so the order here must follow the fields of solver::figures.
embed::fast_figures figures_of(const json& j) {
  return {j.at("prestates").get<std::size_t>(),
          j.at("states").get<std::size_t>(),
          j.at("sat_calls").get<std::size_t>(),
          j.at("cache_hits").get<std::size_t>(),
          j.at("eliminated").get<std::size_t>(),
          j.at("learnt").get<std::size_t>(),
          j.at("rounds").get<std::size_t>()};
}

// The spans with the text they hold in the formula.
json core_json(std::string_view formula,
                  const std::vector<questions::column_span>& core) {
  // Starts as an array, not as the default null, so that an empty core is written as [] and is not
  // read back as no core at all.
  json out = json::array();
  for (const questions::column_span& s : core)
    out.push_back(
        {{"first", s.first}, {"last", s.last}, {"text", text_of(formula, s)}});
  return out;
}

// Leaves "text" unread: it follows from the formula and the span, and is written for the reader of
// the JSON.
std::vector<questions::column_span> core_of(const json& j) {
  std::vector<questions::column_span> out;
  for (const json& s : j)
    out.push_back({s.at("first").get<std::size_t>(),
                   s.at("last").get<std::size_t>()});
  return out;
}

// An empty list stays [], which says that an explanation was asked for and lists no removal; null
// says that the record carries none.
json eliminated_json(const std::vector<embed::eliminated_vertex>& list) {
  json out = json::array();
  for (const embed::eliminated_vertex& e : list)
    out.push_back({{"vertex", e.vertex},
                   {"phase", e.phase},
                   {"round", e.round},
                   {"rule", e.rule},
                   {"reason", e.reason}});
  return out;
}

std::vector<embed::eliminated_vertex> eliminated_of(const json& j) {
  std::vector<embed::eliminated_vertex> out;
  for (const json& e : j)
    out.push_back({e.at("vertex").get<std::string>(),
                   e.at("phase").get<std::string>(),
                   e.at("round").get<std::size_t>(),
                   e.at("rule").get<std::string>(),
                   e.at("reason").get<std::string>()});
  return out;
}

json requirements_json(const std::vector<problems::spec_entry>& list) {
  json out = json::array();
  for (const problems::spec_entry& e : list)
    out.push_back({{"name", e.name},
                   {"line", e.line},
                   {"text", e.text},
                   {"column", e.column}});
  return out;
}

std::vector<problems::spec_entry> requirements_of(const json& j) {
  std::vector<problems::spec_entry> out;
  for (const json& e : j)
    out.push_back({e.at("name").get<std::string>(),
                   e.at("line").get<std::size_t>(),
                   e.at("text").get<std::string>(),
                   e.at("column").get<std::size_t>()});
  return out;
}

// T is named by the caller, since it cannot be deduced from the arguments. Only null gives an
// empty optional; a value of the wrong shape throws from read.
template <class T, class Read>
std::optional<T> optional_of(const json& j, Read read) {
  if (j.is_null())
    return std::nullopt;
  return read(j);
}

// Looks keys up by name, so their order in the text does not matter and unknown ones are ignored.
decision_record record_of_value(const json& j) {
  decision_record r;
  r.source = j.at("source").get<std::string>();
  r.line = j.at("line").get<std::size_t>();
  r.formula = j.at("formula").get<std::string>();
  r.engine = engine_named(j.at("engine").get<std::string>());
  r.verdict = value_named(verdict_names, j.at("verdict").get<std::string>());
  r.error_message = text_or_empty(j.at("error_message"));
  r.failure = optional_of<embed::reading_failure>(j.at("failure"), failure_of);
  // Null for the engine that has none.
  if (!j.at("counts").is_null())
    r.counts = counts_of(j.at("counts"));
  // "seconds" is the object of phase times; the plain number for the whole decision is
  // "processor_seconds".
  if (!j.at("seconds").is_null())
    r.times = times_of(j.at("seconds"));
  if (!j.at("fast").is_null())
    r.figures = figures_of(j.at("fast"));
  r.seconds = j.at("processor_seconds").get<double>();
  r.model_states = optional_of<std::size_t>(
      j.at("model_states"), [](const json& v) { return v.get<std::size_t>(); });
  r.certified = optional_of<bool>(j.at("certified"),
                                  [](const json& v) { return v.get<bool>(); });
  r.model_seconds = j.at("model_seconds").get<double>();
  r.model_problem = text_or_empty(j.at("model_problem"));
  r.core = optional_of<std::vector<questions::column_span>>(j.at("core"), core_of);
  r.core_seconds = j.at("core_seconds").get<double>();
  r.eliminated = optional_of<std::vector<embed::eliminated_vertex>>(
      j.at("eliminated"), eliminated_of);
  r.requirement_core = optional_of<std::vector<problems::spec_entry>>(
      j.at("requirement_core"), requirements_of);
  r.redundant = optional_of<std::vector<std::string>>(
      j.at("redundant"),
      [](const json& v) { return v.get<std::vector<std::string>>(); });
  r.problems = j.at("problems").get<std::vector<std::string>>();
  return r;
}

} // namespace

bool decision_record::decided() const {
  return verdict == embed::verdict::satisfiable ||
         verdict == embed::verdict::unsatisfiable;
}

// Does not set source, line, formula, the cores, redundant or problems: a decision does not hold
// them, so they are the caller's to fill.
decision_record record_of(const embed::decision& d, bool with_explanation) {
  decision_record r;
  r.engine = d.used;
  r.verdict = d.outcome;
  r.error_message = d.error_message;
  r.failure = d.failure;
  r.counts = d.counts;
  r.times = d.times;
  r.figures = d.figures;
  r.seconds = d.seconds;
  if (d.model) {
    // Counts the states of the shrunk model; states_before_shrinking is not carried over.
    r.model_states = d.model->model.states.size();
    r.certified = d.model->certified;
    r.model_seconds = d.model->seconds;
  }
  r.model_problem = d.model_problem;
  // Only an error leaves the list out: with an explanation asked for, a stopped decision or one of
  // the fast engine gets an empty list, as neither fills in removals.
  if (with_explanation && d.outcome != embed::verdict::error)
    r.eliminated = d.eliminated;
  return r;
}

// The engine decides which part is null: "counts" and "seconds" for the fast one, "fast" for the
// exact one, whatever the record's unused fields hold.
nlohmann::ordered_json record_value(const decision_record& r) {
  const bool fast = r.engine == embed::engine::fast;
  json fast_figures = nullptr;
  if (fast) {
    // Set before the update so that the time comes first: 0.5 seconds gives
    // {"seconds":0.5,"prestates":...}. It repeats "processor_seconds", from which it is read back.
    fast_figures = {{"seconds", r.seconds}};
    fast_figures.update(figures_json(r.figures));
  }
  return {
      {"source", r.source},
      {"line", r.line},
      {"formula", r.formula},
      {"engine", embed::engine_name(r.engine)},
      {"verdict", embed::verdict_name(r.verdict)},
      {"error_message", text_or_null(r.error_message)},
      {"failure", r.failure ? failure_json(*r.failure) : json(nullptr)},
      {"counts", fast ? json(nullptr) : counts_json(r.counts)},
      {"seconds", fast ? json(nullptr) : times_json(r.times)},
      {"fast", fast_figures},
      {"processor_seconds", r.seconds},
      {"model_states", or_null(r.model_states)},
      {"certified", or_null(r.certified)},
      {"model_seconds", r.model_seconds},
      {"model_problem", text_or_null(r.model_problem)},
      {"core", r.core ? core_json(r.formula, *r.core) : json(nullptr)},
      {"core_seconds", r.core_seconds},
      {"eliminated",
       r.eliminated ? eliminated_json(*r.eliminated) : json(nullptr)},
      {"requirement_core", r.requirement_core
                               ? requirements_json(*r.requirement_core)
                               : json(nullptr)},
      {"redundant", r.redundant ? json(*r.redundant) : json(nullptr)},
      {"problems", r.problems},
  };
}

std::string record_json(const decision_record& r) {
  // An indent of -1 keeps the record on one line, with line breaks inside strings escaped. Bytes
  // that are not valid UTF-8, which a formula may contain, become the replacement character
  // instead of making dump throw, so such a text does not come back byte for byte.
  return record_value(r).dump(-1, ' ', false,
                              json::error_handler_t::replace);
}

std::optional<decision_record> record_from_json(std::string_view text) {
  // With exceptions turned off, malformed text gives a discarded value, tested next. The object
  // test also turns away valid JSON such as 3 or [].
  const json j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object())
    return std::nullopt;
  // Two unrelated kinds of exception can arrive: the library's own, for a missing key or a wrong
  // type, and std::invalid_argument from the name lookups. Both mean that the text is no record.
  try {
    return record_of_value(j);
  } catch (const json::exception&) {
    return std::nullopt;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

} // namespace vorn::formats

#include "web/Decision_json.hpp"

#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "formats/Text_escape.hpp"
#include "web/Graph_listings.hpp"

#include <cstdio>

namespace vorn::web {
namespace {

using tools::json_string;

// The precision of the console's times; the page rounds for display.
std::string number(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.12g", x);
  return buf;
}

std::string field(const char* name, const std::string& value) {
  return json_string(name) + ":" + value;
}

std::string vertex_json(const embed::graph_vertex& v) {
  return "{" + field("name", json_string(v.name)) + "," +
         field("kind", json_string(v.kind == embed::vertex_kind::prestate
                                       ? "prestate"
                                       : "state")) +
         "," + field("inconsistent", v.inconsistent ? "true" : "false") + "," +
         field("formulae", json_string(v.formulae)) + "}";
}

std::string graph_json(const embed::graph_snapshot& g, const char* name) {
  std::string vertices;
  for (const embed::graph_vertex& v : g.vertices)
    vertices += (vertices.empty() ? "" : ",") + vertex_json(v);
  return "{" + field("dot", json_string(tools::dot_of_graph(g, name))) + "," +
         field("edges", std::to_string(g.edges.size())) + "," +
         field("vertices", "[" + vertices + "]") + "}";
}

std::string string_list(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts)
    out += (out.empty() ? "" : ",") + json_string(t);
  return "[" + out + "]";
}

std::string holds_json(const std::vector<std::vector<std::string>>& holds) {
  std::string out;
  for (const auto& state : holds)
    out += (out.empty() ? "" : ",") + string_list(state);
  return "[" + out + "]";
}

std::string eliminated_json(const std::vector<embed::eliminated_vertex>& list) {
  std::string out;
  for (const embed::eliminated_vertex& e : list)
    out += std::string(out.empty() ? "" : ",") + "{" +
           field("vertex", json_string(e.vertex)) + "," +
           field("phase", json_string(e.phase)) + "," +
           field("round", std::to_string(e.round)) + "," +
           field("rule", json_string(e.rule)) + "," +
           field("reason", json_string(e.reason)) + "}";
  return "[" + out + "]";
}

std::string core_json(std::string_view text,
                      const std::vector<tools::column_span>& core) {
  std::string out;
  for (const tools::column_span& s : core)
    out += std::string(out.empty() ? "" : ",") + "{" +
           field("first", std::to_string(s.first)) + "," +
           field("last", std::to_string(s.last)) + "," +
           field("text", json_string(tools::text_of(text, s))) + "}";
  return "[" + out + "]";
}

std::string model_json(const embed::model_outcome& m,
                       const std::vector<std::vector<std::string>>& holds) {
  return "{" +
         field("dot", json_string(tools::dot_of_model(m.model, "model"))) +
         "," + field("json", json_string(model::write_model_json(m.model))) +
         "," + field("states", std::to_string(m.model.states.size())) + "," +
         field("states_before_shrinking",
               std::to_string(m.states_before_shrinking)) +
         "," + field("certified", m.certified ? "true" : "false") + "," +
         field("seconds", number(m.seconds)) + "," +
         field("holds", holds_json(holds)) + "}";
}

std::string counts_json(const embed::graph_counts& c) {
  return "{" +
         field("pretableau_prestates", std::to_string(c.pretableau_prestates)) +
         "," + field("pretableau_states", std::to_string(c.pretableau_states)) +
         "," + field("tableau_prestates", std::to_string(c.tableau_prestates)) +
         "," + field("tableau_states", std::to_string(c.tableau_states)) + "}";
}

std::string phase_seconds_json(const embed::phase_times& t) {
  return "{" + field("construction", number(t.construction)) + "," +
         field("prestate_elimination", number(t.prestate_elimination)) + "," +
         field("state_elimination", number(t.state_elimination)) + "}";
}

std::string fast_json(const embed::decision& d) {
  const embed::fast_figures& f = d.figures;
  return "{" + field("seconds", number(d.seconds)) + "," +
         field("prestates", std::to_string(f.prestates)) + "," +
         field("states", std::to_string(f.states)) + "," +
         field("sat_calls", std::to_string(f.sat_calls)) + "," +
         field("cache_hits", std::to_string(f.cache_hits)) + "," +
         field("eliminated", std::to_string(f.eliminated)) + "," +
         field("learnt", std::to_string(f.learnt)) + "," +
         field("rounds", std::to_string(f.rounds)) + "}";
}

std::string message_of(const embed::decision& d) {
  if (d.outcome == embed::verdict::error)
    return "Error : " + d.error_message;
  return std::string("The formula is ") + embed::verdict_name(d.outcome) + ".";
}

} // namespace

std::string decision_json(const embed::decision& d, const explanation& e) {
  const bool graphs = !d.pretableau.vertices.empty();
  const bool fast = d.used == embed::engine::fast;
  std::string out = "{";
  out += field("engine", json_string(embed::engine_name(d.used))) + ",";
  out += field("verdict", json_string(embed::verdict_name(d.outcome))) + ",";
  out += field("message", json_string(message_of(d))) + ",";
  out += field("error_position", d.error_position
                                     ? std::to_string(*d.error_position)
                                     : "null") + ",";
  out += field("counts", fast ? "null" : counts_json(d.counts)) + ",";
  out += field("seconds", fast ? "null" : phase_seconds_json(d.times)) + ",";
  out += field("fast", fast ? fast_json(d) : "null") + ",";
  out += field("pretableau",
               graphs ? graph_json(d.pretableau, "pretableau") : "null") + ",";
  out += field("tableau", graphs ? graph_json(d.tableau, "tableau") : "null") +
         ",";
  out += field("model", d.model ? model_json(*d.model, e.holds) : "null") + ",";
  out +=
      field("model_problem",
            d.model_problem.empty() ? "null" : json_string(d.model_problem)) +
      ",";
  out += field("eliminated",
               graphs && !fast ? eliminated_json(d.eliminated) : "null") +
         ",";
  out += field("core", e.core ? core_json(e.text, *e.core) : "null") + ",";
  out += field("core_problem",
               e.core_problem.empty() ? "null" : json_string(e.core_problem));
  const std::optional<std::string> listing = listings_of_graphs(d);
  out += "," + field("listing", listing ? json_string(*listing) : "null");
  out += "," + field("agent_names", string_list(d.agent_names));
  return out + "}";
}

std::string examples_json() {
  std::string out;
  for (const char* text : embed::example_formulas())
    out += (out.empty() ? "" : ",") + json_string(text);
  return "[" + out + "]";
}

} // namespace vorn::web

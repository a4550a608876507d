/*
 * Builds the JSON object for a decision from the decision itself and its explanation.
 * decision_json starts from the shared decision record and adds the message, graphs, model and
 * listing under further keys, with null where a part is absent. The json type keeps keys in
 * insertion order, so the order of the assignments is the order of the output.
 */
#include "web/Decision_json.hpp"

#include "model/Model_json.hpp"
#include "formats/Dot_writer.hpp"
#include "formats/Model_dot.hpp"
#include "formats/Decision_record.hpp"
#include "web/Graph_listings.hpp"

#include <nlohmann/json.hpp>

namespace vorn::web {
namespace {

using json = nlohmann::ordered_json;

json vertex_json(const embed::graph_vertex& v) {
  // The braces become a JSON object because each inner list is a pair that starts with a string;
  // another shape would turn the whole into an array.
  return {{"name", v.name},
          {"kind",
           v.kind == embed::vertex_kind::prestate ? "prestate" : "state"},
          {"inconsistent", v.inconsistent},
          {"formulae", v.formulae}};
}

json graph_json(const embed::graph_snapshot& g, const char* name) {
  json vertices = json::array();
  for (const embed::graph_vertex& v : g.vertices)
    vertices.push_back(vertex_json(v));
  return {{"dot", formats::dot_of_graph(g, name)},
          {"edges", g.edges.size()},
          {"vertices", std::move(vertices)}};
}

json model_json(const embed::model_outcome& m,
                const std::vector<std::vector<std::string>>& holds) {
  return {{"dot", formats::dot_of_model(m.model, "model")},
          {"json", model::write_model_json(m.model)},
          {"states", m.model.states.size()},
          {"states_before_shrinking", m.states_before_shrinking},
          {"certified", m.certified},
          {"seconds", m.seconds},
          {"holds", holds}};
}

std::string message_of(const embed::decision& d) {
  // Exhausted memory shares the error wording, so verdict_name is asked only for the other
  // outcomes.
  if (d.outcome == embed::verdict::error ||
      d.outcome == embed::verdict::memory)
    return "Error : " + d.error_message;
  return std::string("The formula is ") + embed::verdict_name(d.outcome) + ".";
}

std::string dumped(const json& j) {
  // Compact output on one line. Bytes that are not valid UTF-8 become the replacement character,
  // where the default handler would throw.
  return j.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

std::string decision_json(const embed::decision& d, const explanation& e) {
  // The pretableau's vertices decide for both graphs: a tableau left without vertices is still
  // written as an object with an empty list, not as null.
  const bool graphs = !d.pretableau.vertices.empty();
  const bool fast = d.used == embed::engine::fast;
  formats::decision_record record = formats::record_of(d, graphs && !fast);
  // Set before the record is turned into JSON, so that the explanation's text and core are what
  // the output shows.
  record.formula = e.text;
  record.core = e.core;
  json out = formats::record_value(record);
  // The page shows exhausted memory as the error it was before it had a
  // verdict of its own.
  if (d.outcome == embed::verdict::memory)
    out["verdict"] = "error";
  out["message"] = message_of(d);
  const auto offset = embed::text_error_offset(d.failure);
  // Tests whether there is an offset, not its value, so an error at the very first byte is written
  // as 0 and not as null.
  out["error_position"] = offset ? json(*offset) : json(nullptr);
  out["pretableau"] =
      graphs ? graph_json(d.pretableau, "pretableau") : json(nullptr);
  out["tableau"] = graphs ? graph_json(d.tableau, "tableau") : json(nullptr);
  out["model"] = d.model ? model_json(*d.model, e.holds) : json(nullptr);
  // An empty reason means there is nothing to tell and becomes null.
  out["core_problem"] =
      e.core_problem.empty() ? json(nullptr) : json(e.core_problem);
  const std::optional<std::string> listing = listings_of_graphs(d);
  out["listing"] = listing ? json(*listing) : json(nullptr);
  out["agent_names"] = d.agent_names;
  return dumped(out);
}

std::string examples_json() {
  json out = json::array();
  for (const char* text : embed::example_formulas())
    out.push_back(text);
  return dumped(out);
}

} // namespace vorn::web

/*
 * Converts game models from and to JSON text. Reading goes from text to a JSON tree to a
 * game_model, checking the type and range of each value on the way and passing its path along so
 * that an error can name the place. Relations between values, such as a successor index against
 * the number of states, are not checked during that walk; validate runs once the model is
 * complete. Writing puts the text together by hand to keep each state on its own line, and checks
 * nothing.
 */
#include "model/Model_json.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace vorn::model {
namespace {

using json = nlohmann::json;

// "line L, column C" of the byte at offset in text (both from 1).
std::string position_of(std::string_view text, std::size_t offset) {
  // An error at the end of the input may point past the last byte.
  offset = std::min(offset, text.size());
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

json parse(std::string_view text) {
  try {
    return json::parse(text);
  } catch (const json::parse_error& e) {
    // The parser reports the byte after the offending one; its message
    // starts with the exception's own name and position, which we replace.
    std::string what = e.what();
    // The inner find skips the exception's name, which has an underscore where this text has a
    // space; the outer one then finds the colon that ends the position. If either is absent the
    // result is npos and the whole message is kept.
    std::size_t detail = what.find(": ", what.find("parse error"));
    std::string reason =
        detail == std::string::npos ? what : what.substr(detail + 2);
    // A byte of 0 is kept as it is, because subtracting 1 would wrap around.
    throw model_error("the JSON does not parse at " +
                      position_of(text, e.byte == 0 ? 0 : e.byte - 1) + ": " +
                      reason);
  }
}

// Places are paths such as "states[2].next[0]"; the root's path is empty.
std::string where(const std::string& path) {
  return path.empty() ? "the model" : path;
}

// Gives "next" under the root and "states[2].next" under "states[2]".
std::string path_of(const std::string& path, const char* key) {
  return path.empty() ? key : path + "." + key;
}

// The reference points into the JSON tree and is valid only as long as that tree. Callers run
// expect_object first, so a value of the wrong type is reported as such and not as a missing key.
const json& member(const json& object, const char* key,
                   const std::string& path) {
  auto it = object.find(key);
  if (it == object.end())
    throw model_error(where(path) + ": the key \"" + key + "\" is missing");
  return *it;
}

// Refuses keys outside the list but does not ask for those in it; member reports the missing ones.
// An optional key must be listed too, and a misspelt one is an error instead of being ignored.
void expect_object(const json& v, const std::string& path,
                   std::initializer_list<const char*> keys) {
  if (!v.is_object())
    throw model_error(where(path) + ": an object is expected");
  for (auto it = v.begin(); it != v.end(); ++it) {
    const std::string& key = it.key();
    if (std::find_if(keys.begin(), keys.end(), [&](const char* k) {
          return key == k;
        }) == keys.end())
      throw model_error(where(path) + ": unknown key \"" + key + "\"");
  }
}

const json& array_at(const json& object, const char* key,
                     const std::string& path) {
  const json& v = member(object, key, path);
  if (!v.is_array())
    throw model_error(path_of(path, key) + ": an array is expected");
  return v;
}

std::uint64_t unsigned_number(const json& v, const std::string& place,
                              std::uint64_t largest) {
  // The parser stores whole literals without a minus sign as unsigned, so -1 and 1.0 both fail
  // here. The type is tested first, so get reads only an unsigned number.
  if (!v.is_number_unsigned() || v.get<std::uint64_t>() > largest)
    throw model_error(place + ": a whole number from 0 to " +
                      std::to_string(largest) + " is expected");
  return v.get<std::uint64_t>();
}

std::string text_at(const json& v, const std::string& place) {
  if (!v.is_string())
    throw model_error(place + ": a string is expected");
  return v.get<std::string>();
}

// Looks names up in m.propositions, which must therefore be filled before the first state is read.
model_state read_state(const json& v, const std::string& place,
                       const game_model& m) {
  expect_object(v, place, {"name", "true", "moves", "next"});
  model_state st;
  st.name = text_at(member(v, "name", place), place + ".name");
  const json& truths = array_at(v, "true", place);
  for (std::size_t i = 0; i < truths.size(); ++i) {
    const std::string at = place + ".true[" + std::to_string(i) + "]";
    std::string p = text_at(truths[i], at);
    auto it = std::find(m.propositions.begin(), m.propositions.end(), p);
    if (it == m.propositions.end())
      throw model_error(at + ": \"" + p + "\" is not in propositions");
    // Names become positions: with propositions p and q, the list ["q", "p"] gives 1 and 0, sorted
    // below to 0 and 1.
    auto index = static_cast<std::size_t>(it - m.propositions.begin());
    if (std::find(st.true_propositions.begin(), st.true_propositions.end(),
                  index) != st.true_propositions.end())
      throw model_error(at + ": \"" + p + "\" is listed twice");
    st.true_propositions.push_back(index);
  }
  // Other code depends on this order: the ISPL writer searches the list by halving, and shrink
  // compares the lists of two states element by element.
  std::sort(st.true_propositions.begin(), st.true_propositions.end());
  const json& moves = array_at(v, "moves", place);
  for (std::size_t i = 0; i < moves.size(); ++i)
    st.moves.push_back(unsigned_number(
        moves[i], place + ".moves[" + std::to_string(i) + "]",
        std::numeric_limits<std::uint32_t>::max()));
  // Successors may point to states that are not read yet, so only the 32-bit range is checked
  // here.
  const json& next = array_at(v, "next", place);
  for (std::size_t i = 0; i < next.size(); ++i)
    st.next.push_back(unsigned_number(
        next[i], place + ".next[" + std::to_string(i) + "]",
        std::numeric_limits<std::uint32_t>::max()));
  return st;
}

game_model read_model(const json& root) {
  expect_object(root, "",
                {"agents", "agent_names", "propositions", "initial", "states"});
  game_model m;
  const json& agents = array_at(root, "agents", "");
  // The limit passed is the largest agent, so the cast cannot change the number.
  for (std::size_t i = 0; i < agents.size(); ++i)
    m.agents.push_back(static_cast<agent>(
        unsigned_number(agents[i], "agents[" + std::to_string(i) + "]",
                        std::numeric_limits<agent>::max())));
  // Without the key agent_names stays empty, and write_model_json then leaves the key out again.
  if (root.contains("agent_names")) {
    const json& names = array_at(root, "agent_names", "");
    for (std::size_t i = 0; i < names.size(); ++i)
      m.agent_names.push_back(
          text_at(names[i], "agent_names[" + std::to_string(i) + "]"));
  }
  const json& props = array_at(root, "propositions", "");
  for (std::size_t i = 0; i < props.size(); ++i)
    m.propositions.push_back(
        text_at(props[i], "propositions[" + std::to_string(i) + "]"));
  m.initial = unsigned_number(member(root, "initial", ""), "initial",
                              std::numeric_limits<std::uint32_t>::max());
  const json& states = array_at(root, "states", "");
  for (std::size_t s = 0; s < states.size(); ++s)
    m.states.push_back(
        read_state(states[s], "states[" + std::to_string(s) + "]", m));
  return m;
}

std::string quoted(const std::string& text) {
  // Invalid UTF-8 in a free-text name becomes U+FFFD rather than an error.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

template <class T, class Show>
std::string list_text(const std::vector<T>& items, Show&& show) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i)
      out += ", ";
    out += show(items[i]);
  }
  return out + "]";
}

} // namespace

game_model read_model_json(std::string_view text) {
  // The JSON tree is a temporary that is gone after this statement; the model keeps copies of its
  // strings and numbers, not references.
  game_model m = read_model(parse(text));
  validate(m);
  return m;
}

std::string write_model_json(const game_model& m) {
  auto number = [](auto x) { return std::to_string(x); };
  std::string out = "{\"agents\": " + list_text(m.agents, number) + ",\n";
  if (!m.agent_names.empty())
    out += " \"agent_names\": " + list_text(m.agent_names, quoted) + ",\n";
  out += " \"propositions\": " + list_text(m.propositions, quoted) + ",\n" +
         " \"initial\": " + std::to_string(m.initial) + ",\n" +
         " \"states\": [";
  for (std::size_t s = 0; s < m.states.size(); ++s) {
    const model_state& st = m.states[s];
    // Turns positions back into names, the reverse of read_state, so each must be below the number
    // of propositions. The names come out in the order of the positions, whatever order the file
    // read had.
    std::vector<std::string> truths;
    for (std::size_t p : st.true_propositions)
      truths.push_back(m.propositions[p]);
    // The comma goes before each state but the first, so none trails the last one, which JSON
    // would not allow.
    out += std::string(s ? "," : "") + "\n  {\"name\": " + quoted(st.name) +
           ", \"true\": " + list_text(truths, quoted) +
           ", \"moves\": " + list_text(st.moves, number) +
           ", \"next\": " + list_text(st.next, number) + "}";
  }
  return out + "]}\n";
}

} // namespace vorn::model

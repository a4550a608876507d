/*
 * Gives each agent of a spec a number and writes numbers back as names. Agents are recorded
 * through agent_of, also when declare is called: the first one fixes the style, named or numbered,
 * and later ones must keep to it. A named agent's number is its place in names_, with numbers_ as
 * the reverse lookup; a numbered agent keeps its own number and is noted in numbers_met_.
 * Declaring is optional, but after end_declaration an agent not yet recorded is an error.
 */
#include "formula/Agent_names.hpp"

#include "formula/Extended_reading_error.hpp"
#include "formula/Lexer_formula.hpp"

#include <algorithm>
#include <charconv>

namespace vorn {
namespace {

bool is_number(std::string_view written) {
  return !written.empty() &&
         std::all_of(written.begin(), written.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

void agent_names::take_style(style s, std::size_t position) {
  if (style_ != style::unknown && style_ != s)
    throw extended_reading_error(
        extended_reading_error::kind::agents, position,
        "agents named and numbered in one spec");
  style_ = s;
}

void agent_names::declare(std::string_view written, std::size_t position) {
  // agent_of adds to one of the two containers just when the agent is new, so an unchanged total
  // means a repeat.
  const std::size_t known = names_.size() + numbers_met_.size();
  agent_of(written, position);
  if (names_.size() + numbers_met_.size() == known)
    throw extended_reading_error(extended_reading_error::kind::agents, position,
                                 "agent '" + std::string(written) +
                                     "' declared twice");
}

void agent_names::end_declaration() { declared_ = true; }

agent agent_names::agent_of(std::string_view written, std::size_t position) {
  if (is_number(written))
    return number_of(written, position);
  take_style(style::named, position);
  if (auto found = numbers_.find(written); found != numbers_.end())
    return found->second;
  if (declared_)
    throw unknown(written, position);
  names_.emplace_back(written);
  // Taken after the append, so the first name gets 1 and agent k sits at names_[k - 1].
  const agent number = static_cast<agent>(names_.size());
  numbers_.emplace(std::string(written), number);
  return number;
}

agent agent_names::number_of(std::string_view written, std::size_t position) {
  take_style(style::numbered, position);
  agent value = 0;
  const auto [end, error] =
      std::from_chars(written.data(), written.data() + written.size(), value);
  // On overflow from_chars leaves value at 0, which would pass the max_agent test, so error has to
  // be checked as well. Leading zeros do not matter: 07 and 7 are the same agent.
  if (error != std::errc() || end != written.data() + written.size() ||
      value > lexer_formula::max_agent)
    throw extended_reading_error(
        extended_reading_error::kind::agent_too_large, position,
        "agent number " + std::string(written) + " too large");
  if (std::find(numbers_met_.begin(), numbers_met_.end(), value) !=
      numbers_met_.end())
    return value;
  if (declared_)
    throw unknown(written, position);
  numbers_met_.push_back(value);
  return value;
}

extended_reading_error agent_names::unknown(std::string_view written,
                                            std::size_t position) {
  return extended_reading_error(extended_reading_error::kind::agents, position,
                                "unknown agent '" + std::string(written) + "'");
}

agent_set agent_names::all() const {
  agent_set set;
  for (std::size_t k = 1; k <= names_.size(); ++k)
    set = set.insert(static_cast<agent>(k));
  // The style is fixed by the first agent, so at most one of the two loops has anything to insert.
  for (agent a : numbers_met_)
    set = set.insert(a);
  return set;
}

std::string agent_names::text_of(agent a) const {
  if (style_ == style::named && a >= 1 &&
      static_cast<std::size_t>(a) <= names_.size())
    return names_[static_cast<std::size_t>(a - 1)];
  return std::to_string(a);
}

std::string agent_names::with_names(std::string_view text) const {
  if (style_ != style::named)
    return std::string(text);
  // Copies the text up to and including each "<<", rewrites the list and goes on after ">>". With
  // robot and env as agents 1 and 2, <<1,2>>X p becomes <<robot,env>>X p.
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t open = text.find("<<", pos);
    if (open == std::string_view::npos)
      break;
    const std::size_t close = text.find(">>", open + 2);
    if (close == std::string_view::npos)
      break;
    out.append(text.substr(pos, open + 2 - pos));
    std::string_view list = text.substr(open + 2, close - open - 2);
    bool first = true;
    while (!list.empty()) {
      const std::size_t comma = list.find(',');
      std::string_view number = list.substr(0, comma);
      agent a = 0;
      std::from_chars(number.data(), number.data() + number.size(), a);
      out += (first ? "" : ",") + text_of(a);
      first = false;
      list = comma == std::string_view::npos ? std::string_view{}
                                             : list.substr(comma + 1);
    }
    out += ">>";
    pos = close + 2;
  }
  // Takes what follows the last complete coalition, so an unclosed "<<" is kept as written.
  out.append(text.substr(pos));
  return out;
}

} // namespace vorn

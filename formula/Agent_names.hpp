#pragma once
// The agents of a spec written in the extended language: by name
// (`<<robot, env>>X p`) or by number, never both. Names are numbered 1, 2,
// ... in the order in which they are declared or first met.

#include "formula/Extended_reading_error.hpp"
#include "formula/Formula.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

class agent_names {
public:
  // The agents of an `agents` line, in order: after it, only these agents
  // may occur. Throws extended_reading_error as agent() does (also for a name
  // declared twice).
  void declare(std::string_view written, std::size_t position);
  // Closes the declaration: every other agent is unknown from now on.
  void end_declaration();

  // The number of the agent written at position (a name or a number),
  // numbering a name first met; throws extended_reading_error for an unknown
  // name after a declaration, or for names and numbers mixed.
  agent agent_of(std::string_view written, std::size_t position);

  // Every agent declared or met, ascending; empty when none was.
  agent_set all() const;

  bool named() const { return style_ == style::named; }
  // The names of named agents, agent 1's first.
  const std::vector<std::string>& names() const { return names_; }
  // The name of a named agent; its number as text otherwise.
  std::string text_of(agent a) const;

  // text with every coalition "<<1,2>>" written with the agents' names
  // (as it is when the agents are numbered).
  std::string with_names(std::string_view text) const;

private:
  enum class style { unknown, named, numbered };
  void take_style(style s, std::size_t position);
  agent number_of(std::string_view written, std::size_t position);
  static struct extended_reading_error unknown(std::string_view written,
                                               std::size_t position);

  style style_ = style::unknown;
  bool declared_ = false;
  std::vector<std::string> names_; // names_[k] is agent k + 1
  std::map<std::string, agent, std::less<>> numbers_;
  std::vector<agent> numbers_met_; // numbered agents, as met
};

} // namespace vorn

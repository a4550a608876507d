/*
 * Parses a spec file line by line into its agents, requirements and checks, and throws at the
 * first error. The reader holds at most one open entry: an indented line extends it, and any other
 * line with content closes it before being read itself. The end of the text closes the last entry,
 * and only then are the names compared. read_agent_list can also be called on its own; its errors
 * carry no line number, so the reader adds one.
 */
#include "problems/Spec_file.hpp"

#include "formula/Agent_names.hpp"

#include <algorithm>

namespace vorn::problems {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_name_part(char c) {
  return is_letter(c) || (c >= '0' && c <= '9') || c == '_';
}

std::string_view right_trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.back()))
    s.remove_suffix(1);
  return s;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front()))
    s.remove_prefix(1);
  return right_trimmed(s);
}

// The line without its comment and its carriage return.
std::string_view content_of(std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  return line.substr(0, line.find('#'));
}

// Whether s starts with the word w and a blank.
bool starts_with_word(std::string_view s, std::string_view w) {
  // The strict size test makes s[w.size()] a valid index. A colon is no blank, so "check: p" does
  // not match and is read as a requirement named check.
  return s.size() > w.size() && s.starts_with(w) && is_blank(s[w.size()]);
}

bool is_name(std::string_view s) {
  return !s.empty() && is_letter(s.front()) &&
         std::all_of(s.begin(), s.end(), is_name_part);
}

// An entry's first line: "[name:] formula", whose body starts at column
// `column` of the line.
spec_entry entry_of(std::string_view body, std::size_t line,
                             std::size_t column) {
  spec_entry e{"line " + std::to_string(line), line, "", column};
  // The first ':' ends the name, so what stands before it must be a valid name. The column moves
  // with each byte cut: in "check reach: p" the body starts at column 6, the name and colon take 7
  // bytes with their blank, and one more blank puts p at column 14.
  const std::size_t colon = body.find(':');
  if (colon != std::string_view::npos) {
    const std::string_view name = trimmed(body.substr(0, colon));
    if (!is_name(name))
      throw spec_error(
          line, "a name is a letter, then letters, digits or '_', not '" +
                    std::string(name) + "'");
    e.name = name;
    body.remove_prefix(colon + 1);
    e.column += colon + 1;
  }
  while (!body.empty() && is_blank(body.front())) {
    body.remove_prefix(1);
    ++e.column;
  }
  e.text = right_trimmed(body);
  return e;
}

class reader {
public:
  spec_file read(std::string_view text) {
    std::size_t number = 0;
    while (!text.empty() || number == 0) {
      const std::size_t end = text.find('\n');
      take_line(content_of(text.substr(0, end)), ++number);
      if (end == std::string_view::npos)
        break;
      text.remove_prefix(end + 1);
    }
    finish_entry();
    check_names();
    return std::move(spec_);
  }

private:
  void take_line(std::string_view line, std::size_t number) {
    if (trimmed(line).empty())
      return;
    if (is_blank(line.front())) {
      if (!open_)
        throw spec_error(number, "a continuation line with no "
                                          "entry above it");
      open_->text += "\n" + std::string(right_trimmed(line));
      return;
    }
    // The entry above must be stored first: finish_entry still needs that entry's checking_, which
    // is overwritten below, and the test for a late agents line looks at the stored lists.
    finish_entry();
    if (starts_with_word(line, "agents")) {
      if (declared_ || !spec_.requirements.empty() || !spec_.checks.empty())
        throw spec_error(number, "the agents are declared once, "
                                          "before every requirement");
      declared_ = true;
      try {
        spec_.agents = read_agent_list(line.substr(6));
      } catch (const agent_list_error& e) {
        throw spec_error(number, e.what());
      }
      return;
    }
    checking_ = starts_with_word(line, "check");
    const std::size_t skipped = checking_ ? 5 : 0;
    current_ = entry_of(line.substr(skipped), number, skipped + 1);
    open_ = &current_;
  }

  void finish_entry() {
    if (!open_)
      return;
    // Tested only when the entry closes, since a line such as "safety:" may have its formula on
    // the continuation lines below it.
    if (trimmed(current_.text).empty())
      throw spec_error(current_.line, "a requirement without a "
                                               "formula");
    (checking_ ? spec_.checks : spec_.requirements).push_back(current_);
    open_ = nullptr;
  }

  void check_names() const {
    std::vector<const spec_entry*> all;
    for (const auto* list : {&spec_.requirements, &spec_.checks})
      for (const spec_entry& e : *list)
        all.push_back(&e);
    for (std::size_t i = 0; i < all.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (all[i]->name == all[j]->name)
          throw spec_error(all[i]->line, "the name '" + all[i]->name +
                                                      "' is given twice");
  }

  spec_file spec_;
  spec_entry current_;
  spec_entry* open_ = nullptr;
  bool checking_ = false;
  bool declared_ = false;
};

} // namespace

file_place place_in_file(const spec_entry& entry, std::size_t offset) {
  const std::string_view before =
      std::string_view(entry.text)
          .substr(0, std::min(offset, entry.text.size()));
  const std::size_t lines =
      static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  // On the entry's first line the offset is added to the column where the text starts. On a later
  // one the distance from the last newline is already the column from 1, as continuation lines
  // keep their leading blanks: in "p\n  q" the q has offset 4, the newline 1, so the column is 3.
  if (lines == 0)
    return {entry.line, entry.column + offset};
  return {entry.line + lines, offset - before.rfind('\n')};
}

std::vector<std::string> read_agent_list(std::string_view list) {
  std::vector<std::string> agents;
  agent_names declared; // the rules a formula's agents follow
  while (true) {
    const std::size_t comma = list.find(',');
    // An empty piece, as in "a,,b" or an empty list, is neither a number nor a name and is refused
    // below; declare then applies the remaining rules.
    const std::string_view agent = trimmed(list.substr(0, comma));
    const bool number =
        !agent.empty() && std::all_of(agent.begin(), agent.end(), [](char c) {
          return c >= '0' && c <= '9';
        });
    if (!number && !is_name(agent))
      throw agent_list_error(
          "an agent is a name (a letter, then letters, digits or '_') "
          "or a number, not '" +
          std::string(agent) + "'");
    try {
      declared.declare(agent, 0);
    } catch (const extended_reading_error& e) {
      throw agent_list_error(e.problem);
    }
    agents.emplace_back(agent);
    if (comma == std::string_view::npos)
      return agents;
    list.remove_prefix(comma + 1);
  }
}

// The size test refuses a path that is nothing but ".atl".
bool is_spec_file(std::string_view path) {
  return path.size() > 4 && path.ends_with(".atl");
}

spec_file read_spec(std::string_view text) {
  return reader().read(text);
}

} // namespace vorn::problems

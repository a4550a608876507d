#pragma once
// Spec files (".atl"): one spec per file, written in the
// extended language.
//
//   # a delivery robot and its environment
//   agents robot, env
//   safety:    AG !collision
//   delivery:  <<robot>>F delivered
//   check reach: <<robot, env>>F delivered
//
// "agents" declares the agents in order (a declared agent that occurs in no
// formula still counts); every other line is a requirement with an
// optional "name:", or a property to check ("check [name:] formula"). A
// line that starts with a blank continues the entry above it; "#" starts a
// comment.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::problems {

struct spec_entry {
  std::string name;     // as written, or "line N" for an unnamed one
  std::size_t line = 0; // where it starts, from 1
  // Its formula, with its continuation lines as written (comments cut), so
  // that a place in it is a place in the file (place_in_file).
  std::string text;
  std::size_t column = 1; // where its text starts on its first line
};

// Where the byte at offset of an entry's text is written in the file.
struct file_place {
  std::size_t line = 0;
  std::size_t column = 0; // from 1
};
file_place place_in_file(const spec_entry& entry, std::size_t offset);

struct spec_file {
  std::vector<std::string> agents; // declared, in order; empty: none
  std::vector<spec_entry> requirements;
  std::vector<spec_entry> checks;
};

// A line that is no part of a spec.
struct spec_error : std::runtime_error {
  spec_error(std::size_t at_line, const std::string& message)
      : std::runtime_error(message), line(at_line) {}
  std::size_t line;
};

// The agents of a declaration, "robot, env" or "1, 2", in order: each a
// name (a letter, then letters, digits or '_') or a number, none given
// twice, names and numbers not mixed, no number above the largest agent.
// Throws agent_list_error, whose what() says what is wrong.
struct agent_list_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};
std::vector<std::string> read_agent_list(std::string_view list);

// Whether a file name is a spec file's ("....atl").
bool is_spec_file(std::string_view path);

// The spec a file holds. Throws spec_error.
spec_file read_spec(std::string_view text);

} // namespace vorn::problems

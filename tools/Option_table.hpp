#pragma once
// The option tables of vorn-check, vorn-gen and vorn-mc. Each program lists
// its options once (name, value kind, range, what a bad value is told to be
// expected, help text, where the value is kept); reading a command line,
// checking the values and the option lines of --help all come from the
// list, so the three programs read and report alike.

#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn::tools {

// What an option's value must be.
enum class value_kind {
  none,    // a flag: no value
  text,    // any word, even an empty one or one that starts with -
  name,    // a file or folder name that is not empty
  choice,  // one of the words of `choices`
  seconds, // a positive number up to `high`
  count,   // a whole number from `low` to `high`
  shard,   // I/N, whole numbers with 1 <= I <= N <= `high`
};

// A value as read: its text and, for a number, the number (for a shard,
// I and N).
struct option_value {
  const std::string& text;
  double number = 0;
  double count = 0;
};

// One option. A long option ("--name") takes its value as "--name=VALUE"
// or as the next word, or, when the value is optional, only as
// "--name=VALUE"; a short one ("-n") always takes the next word. The help
// text's lines are joined by "\n"; the default is part of it.
struct option_line {
  std::string_view name{};
  std::string_view value_name{}; // empty for a flag
  value_kind kind = value_kind::none;
  double low = 0, high = 0;
  std::string_view choices{}; // blank-separated, for a choice
  std::string_view expected{};
  std::string_view help{};
  std::function<void(const option_value&)> keep{};
  bool value_optional = false;
  // For a value the kind cannot judge alone: "" when it is taken, else
  // what is wrong with it (told instead of `expected`).
  std::function<std::string(const std::string&)> fault{};
};

// Where a program's operands (the words that are not options) may stand.
enum class operand_place {
  anywhere, // between options too
  last,     // after the options: the first operand ends them
};

// A command line read against a table, each value already kept.
struct read_command {
  bool help = false;                 // -h or --help
  std::vector<std::string> operands; // in command-line order
};

// A command line that cannot be run: the message names the argument and
// what was expected.
struct option_error {
  std::string message;
};

std::variant<read_command, option_error>
read_command_line(const std::vector<option_line>& table,
                  const std::vector<std::string>& words, operand_place place);

// The option lines of --help: the table's, then -h and --help.
std::string options_help(const std::vector<option_line>& table);

// What a bad command line prints on standard error: one line with the
// message and where the usage is found.
std::string bad_command_line(const std::string& program,
                             const std::string& message);

} // namespace vorn::tools

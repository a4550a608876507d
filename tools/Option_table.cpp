/*
 * Turns a program's words into kept option values and a list of operands, driven by a table of
 * option lines. read_command_line walks the words from left to right and hands those that look
 * like options to read_option, which finds the table line, works out where the value stands and
 * passes it to keep_value. There the value must pass the test of its kind and then the line's own
 * fault function before keep gets it. An error travels up as a non-empty string and ends the
 * reading, but values kept before it stay kept. options_help lays out the same table as help text.
 */
#include "tools/Option_table.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorn::tools {
namespace {

// The column where help texts start.
constexpr std::size_t help_column = 21;

bool is_short(const option_line& line) { return line.name.rfind("--", 0) != 0; }

// The result points into the table, so it is valid only while the table stays unchanged. With
// duplicate names the first line wins.
const option_line* find_option(const std::vector<option_line>& table,
                               std::string_view name) {
  for (const option_line& line : table)
    if (line.name == name)
      return &line;
  return nullptr;
}

bool is_choice(std::string_view choices, std::string_view word) {
  // For "a b" the pieces start at 0 and 2; then `at` becomes 4, past the size 3, and the loop
  // ends. An empty list or a double blank yields an empty piece, which is why an empty word is
  // refused explicitly.
  for (std::size_t at = 0; at <= choices.size();) {
    std::size_t end = std::min(choices.find(' ', at), choices.size());
    if (choices.substr(at, end - at) == word && !word.empty())
      return true;
    at = end + 1;
  }
  return false;
}

// A whole decimal number, nothing else.
bool read_count(const std::string& text, double& value) {
  // At most 18 digits fit in 64 bits, so strtoull cannot overflow. Above 2^53 the double may be
  // rounded.
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = static_cast<double>(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

// A number of seconds, possibly with decimals.
bool read_seconds(const std::string& text, double& value) {
  // The character test keeps out what strtod would otherwise take: signs, leading blanks,
  // exponents, "inf" and hexadecimal.
  if (text.empty() ||
      text.find_first_not_of("0123456789.") != std::string::npos)
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  // "1.2.3" stops at the second point and "." converts nothing, so both miss the end of the text.
  // A digit string too large for a double becomes infinite and is refused too.
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// Whether the value is one the option takes; its number read into v.
bool accepts(const option_line& line, option_value& v) {
  switch (line.kind) {
  case value_kind::name:
    return !v.text.empty();
  case value_kind::choice:
    return is_choice(line.choices, v.text);
  case value_kind::seconds:
    // The lower bound is excluded here, while a count may equal it: with low 0, "0" is refused as
    // seconds but taken as a count.
    return read_seconds(v.text, v.number) && v.number > line.low &&
           v.number <= line.high;
  case value_kind::count:
    return read_count(v.text, v.number) && v.number >= line.low &&
           v.number <= line.high;
  case value_kind::shard: {
    // "2/3" gives number 2 and count 3. A second slash lands in the part after the first and fails
    // there as a non-digit.
    const std::size_t slash = v.text.find('/');
    return slash != std::string::npos &&
           read_count(v.text.substr(0, slash), v.number) &&
           read_count(v.text.substr(slash + 1), v.count) &&
           line.low <= v.number && v.number <= v.count && v.count <= line.high;
  }
  case value_kind::none:
  case value_kind::text:
    break;
  }
  return true;
}

// Checks and keeps one value; an error message or "".
std::string keep_value(const option_line& line, const std::string& text) {
  // The value refers to the caller's string instead of copying it, so a keep function that needs
  // the text later must copy it.
  option_value v{text};
  const std::string bad =
      "bad value '" + text + "' for option " + std::string(line.name) + ": ";
  if (!accepts(line, v))
    return bad + "expected " + std::string(line.expected);
  if (line.fault)
    if (std::string fault = line.fault(text); !fault.empty())
      return bad + fault;
  line.keep(v);
  return "";
}

// Reads the option that words[i] names, and its value (moving i past a
// value in the next word); an error message or "".
std::string read_option(const std::vector<option_line>& table,
                        const std::vector<std::string>& words, std::size_t& i) {
  const std::string& word = words[i];
  // Only a long option is split at "=": "-n=3" is looked up whole, as a name. Without "=", substr
  // up to npos yields the entire word.
  const std::size_t eq = word.rfind("--", 0) == 0 ? word.find('=') : word.npos;
  const std::string name = word.substr(0, eq);
  const option_line* line = find_option(table, name);
  if (!line)
    return "unknown option '" + name + "'";
  if (line->kind == value_kind::none)
    return eq == word.npos ? keep_value(*line, "")
                           : "option " + name + " takes no value";
  if (eq != word.npos)
    return keep_value(*line, word.substr(eq + 1));
  // The next word is left alone, since it could not be told from an operand. Keep gets an empty
  // text here without the checks of keep_value.
  if (line->value_optional) {
    const std::string none;
    line->keep(option_value{none});
    return "";
  }
  if (i + 1 >= words.size())
    return "option " + name + " needs a value: " + std::string(line->expected);
  // The next word is taken even when it starts with "-", so "-h" can be a value. Moving i stops
  // the caller's loop from reading that word again.
  return keep_value(*line, words[++i]);
}

// "  --name=VALUE" in a column, then the help, its later lines indented.
std::string help_of(const option_line& line) {
  std::string head = "  " + std::string(line.name);
  if (!line.value_name.empty())
    head += std::string(line.value_optional ? "[="
                        : is_short(line)    ? " "
                                            : "=") +
            std::string(line.value_name) + (line.value_optional ? "]" : "");
  // At least one blank follows the head, even when it already reaches the help column.
  head.resize(std::max(head.size() + 1, help_column), ' ');
  std::string out = head;
  for (char c : line.help)
    out += c == '\n' ? "\n" + std::string(help_column, ' ') : std::string(1, c);
  return out + "\n";
}

} // namespace

std::variant<read_command, option_error>
read_command_line(const std::vector<option_line>& table,
                  const std::vector<std::string>& words, operand_place place) {
  read_command command;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // With operands last, the first operand turns the rest into operands, even words that start
    // with "-".
    const bool operands_only =
        place == operand_place::last && !command.operands.empty();
    if (operands_only || word.size() < 2 || word[0] != '-') {
      command.operands.push_back(word); // "-" too: standard input
    } else if (word == "-h" || word == "--help") {
      // Reading goes on after a help request, so a bad option further on still gives an error.
      command.help = true;
    } else if (std::string problem = read_option(table, words, i);
               !problem.empty()) {
      return option_error{problem};
    }
  }
  return command;
}

std::string options_help(const std::vector<option_line>& table) {
  std::string text;
  for (const option_line& line : table)
    text += help_of(line);
  return text + help_of(option_line{.name = "-h, --help", .help = "this text"});
}

std::string bad_command_line(const std::string& program,
                             const std::string& message) {
  return program + ": " + message + "; see " + program + " --help\n";
}

} // namespace vorn::tools

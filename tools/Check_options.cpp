#include "tools/Check_options.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vorn::tools {
namespace {

// What an option's value must be.
enum class value_kind {
  none,    // a flag: no value
  choice,  // one of the words of `choices`
  seconds, // a positive number up to `high`
  count,   // a whole number from `low` to `high`
  folder,  // a name that is not empty
  shard,   // I/N, whole numbers with 1 <= I <= N <= `high`
};

// A value as read: its text and, for a number, the number (for a shard,
// I and N).
struct option_value {
  const std::string& text;
  double number = 0;
  double count = 0;
};

// One long option of vorn-check: its name, the kind and range of its
// value, what a bad value is told to be expected, its --help text (lines
// joined by "\n"; the default is part of it) and where it is kept.
struct option_line {
  std::string_view name;
  std::string_view value_name; // empty for a flag
  value_kind kind;
  double low, high;
  std::string_view choices; // blank-separated, for a choice
  std::string_view expected;
  std::string_view help;
  void (*keep)(check_options&, const option_value&);
};

// The options in --help order.
const std::array<option_line, 11> option_table{{
    {"--agents", "K", value_kind::count, 1, 100000, "",
     "a whole number of agents from 1 to 100000",
     "CL problems range over K agents at least (default: the\n"
     "agent numbers that occur in each)",
     [](check_options& o, const option_value& v) {
       o.cl_agents = static_cast<std::size_t>(v.number);
     }},
    {"--format", "FORMAT", value_kind::choice, 0, 0, "text csv json",
     "text, csv or json", "text (default), csv or json (one object per line)",
     [](check_options& o, const option_value& v) {
       o.format = v.text == "csv"    ? output_format::csv
                  : v.text == "json" ? output_format::json
                                     : output_format::text;
     }},
    {"--timeout", "SECONDS", value_kind::seconds, 0, 1e6, "",
     "a positive number of seconds",
     "stop a formula after this much time (default: none)",
     [](check_options& o, const option_value& v) {
       o.timeout_seconds = v.number;
     }},
    {"--jobs", "N", value_kind::count, 1, 256, "",
     "a whole number from 1 to 256", "decide N formulas at once (default 1)",
     [](check_options& o, const option_value& v) {
       o.jobs = static_cast<unsigned>(v.number);
     }},
    {"--memory", "MB", value_kind::count, 1,
     static_cast<double>(std::size_t{1} << 30), "", // a petabyte
     "a positive whole number of megabytes",
     "memory budget of each decision (default: none)",
     [](check_options& o, const option_value& v) {
       o.memory_mb = static_cast<std::size_t>(v.number);
     }},
    {"--dot", "DIR", value_kind::folder, 0, 0, "", "a folder name",
     "write DIR/N-pretableau.dot and DIR/N-tableau.dot for\n"
     "the N-th formula (exact engine only)",
     [](check_options& o, const option_value& v) { o.dot_directory = v.text; }},
    {"--model", "DIR", value_kind::folder, 0, 0, "", "a folder name",
     "for each satisfiable formula, build a game model, check the\n"
     "formula on it, write DIR/N-model.json and DIR/N-model.dot",
     [](check_options& o, const option_value& v) {
       o.model_directory = v.text;
     }},
    {"--engine", "ENGINE", value_kind::choice, 0, 0, "exact fast",
     "exact or fast",
     "exact (default): the tableau, with its counts and phase\n"
     "times; fast: a SAT-based search for the same verdict,\n"
     "with its own figures, for large formulas",
     [](check_options& o, const option_value& v) {
       o.engine = v.text == "fast" ? embed::engine::fast : embed::engine::exact;
     }},
    {"--core", "", value_kind::none, 0, 0, "", "",
     "for each unsatisfiable formula made of several conjuncts\n"
     "(its ;-separated formulas and the /\\ at their tops), find\n"
     "a minimal unsatisfiable set of them, shown by columns\n"
     "(1-based, ends included); the search decides with the fast\n"
     "engine whatever --engine says, within --timeout and --memory\n"
     "(a search cut short keeps the verdict, without a core)",
     [](check_options& o, const option_value&) { o.core = true; }},
    {"--explain", "", value_kind::none, 0, 0, "", "",
     "add every vertex that elimination removed, in order, with\n"
     "its phase, round, rule (prestate, E2, E3) and the reason;\n"
     "with --dot, the pre-tableau shows each removed vertex grey\n"
     "with its rule (exact engine only)",
     [](check_options& o, const option_value&) { o.explain = true; }},
    {"--shard", "I/N", value_kind::shard, 1, 1000000, "",
     "I/N, the I-th of N shards (1 <= I <= N <= 1000000)",
     "decide only the I-th of N interleaved shards of the batch:\n"
     "the formulas I, I+N, I+2N, ... (counted from 1 over all\n"
     "sources); records keep their source and line, and the\n"
     "numbers of their --dot and --model files",
     [](check_options& o, const option_value& v) {
       o.shard = {static_cast<std::size_t>(v.number),
                  static_cast<std::size_t>(v.count)};
     }},
}};

const option_line* find_option(std::string_view name) {
  for (const option_line& line : option_table)
    if (line.name == name)
      return &line;
  return nullptr;
}

bool is_choice(std::string_view choices, std::string_view word) {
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
  if (text.empty() || text.size() > 18 ||
      text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  value = static_cast<double>(std::strtoull(text.c_str(), nullptr, 10));
  return true;
}

// A number of seconds, possibly with decimals.
bool read_seconds(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

// Whether the value is one the option takes; its number read into v.
bool accepts(const option_line& line, option_value& v) {
  switch (line.kind) {
  case value_kind::choice:
    return is_choice(line.choices, v.text);
  case value_kind::seconds:
    return read_seconds(v.text, v.number) && v.number > line.low &&
           v.number <= line.high;
  case value_kind::count:
    return read_count(v.text, v.number) && v.number >= line.low &&
           v.number <= line.high;
  case value_kind::folder:
    return !v.text.empty();
  case value_kind::shard: {
    const std::size_t slash = v.text.find('/');
    return slash != std::string::npos &&
           read_count(v.text.substr(0, slash), v.number) &&
           read_count(v.text.substr(slash + 1), v.count) &&
           line.low <= v.number && v.number <= v.count &&
           v.count <= line.high;
  }
  case value_kind::none:
    break;
  }
  return true;
}

// Applies one long option and its value; an error message or "".
std::string apply_long_option(const option_line& line, const std::string& text,
                              check_options& o) {
  option_value v{text};
  if (!accepts(line, v))
    return "bad value '" + text + "' for option " + std::string(line.name) +
           ": expected " + std::string(line.expected);
  line.keep(o, v);
  return "";
}

// "  --name=VALUE" in a column, then the help, its later lines indented.
std::string help_of(const option_line& line) {
  std::string head = "  " + std::string(line.name);
  if (!line.value_name.empty())
    head += "=" + std::string(line.value_name);
  head.resize(std::max<std::size_t>(head.size() + 1, 21), ' ');
  std::string out = head;
  for (char c : line.help)
    out += c == '\n' ? std::string("\n") + std::string(21, ' ') : std::string(1, c);
  return out + "\n";
}

} // namespace

std::variant<check_options, option_error>
parse_check_options(const std::vector<std::string>& words) {
  check_options o;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    auto next_word = [&](std::string& value) {
      if (i + 1 >= words.size())
        return false;
      value = words[++i];
      return true;
    };
    if (word == "-h" || word == "--help") {
      o.help = true;
    } else if (word == "-f" || word == "-F") {
      formula_source s{word == "-F", ""};
      if (!next_word(s.value))
        return option_error{"option " + word + " needs an argument"};
      if (s.is_file && s.value.empty())
        return option_error{"option -F needs a file name, or - for standard "
                            "input"};
      o.sources.push_back(std::move(s));
    } else if (word.rfind("--", 0) == 0 && word.size() > 2) {
      // --name=value, or --name value; a flag takes none.
      std::size_t eq = word.find('=');
      std::string name = word.substr(0, eq);
      const option_line* line = find_option(name);
      if (!line)
        return option_error{"unknown option '" + name + "'"};
      std::string value;
      if (line->kind == value_kind::none) {
        if (eq != std::string::npos)
          return option_error{"option " + name + " takes no value"};
      } else if (eq != std::string::npos) {
        value = word.substr(eq + 1);
      } else if (!next_word(value)) {
        return option_error{"option " + name + " needs a value"};
      }
      if (std::string problem = apply_long_option(*line, value, o);
          !problem.empty())
        return option_error{problem};
    } else {
      return option_error{"unexpected argument '" + word +
                          "' (formulas are given with -f, files with -F)"};
    }
  }
  if (!o.help && o.sources.empty())
    return option_error{"no formula given: use -f FORMULA or -F FILE"};
  if (o.engine == embed::engine::fast && !o.dot_directory.empty())
    return option_error{"--dot draws the tableaux of the exact engine: it "
                        "cannot be used with --engine=fast"};
  if (o.engine == embed::engine::fast && o.explain)
    return option_error{"--explain tells how the exact engine's tableau was "
                        "pruned: it cannot be used with --engine=fast"};
  return o;
}

std::string check_usage(const std::string& program) {
  std::string text =
      "usage: " + program +
      " [options] (-f FORMULA | -F FILE)...\n"
      "Decides every formula and prints one record per formula.\n"
      "  -f FORMULA         a formula (repeatable)\n"
      "  -F FILE            a file of formulas, one per line; - for "
      "standard input;\n"
      "                     blank lines and lines starting with # are "
      "skipped;\n"
      "                     a FILE ending in .clf is one coalition-logic "
      "problem\n";
  for (const option_line& line : option_table)
    text += help_of(line);
  return text +
         "  -h, --help         this text\n"
         "Exit status: 0 when every formula was decided, 1 when one ended in "
         "an error\nor a timeout (or a file could not be read or written), 2 "
         "for a bad command line.\n";
}

} // namespace vorn::tools

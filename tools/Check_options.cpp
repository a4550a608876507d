#include "tools/Check_options.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace vorn::tools {
namespace {

constexpr unsigned max_jobs = 256;
// The options that take a value, as --name=value or --name value.
const std::array<std::string_view, 8> valued_options{
    "--format", "--timeout", "--jobs", "--memory", "--dot", "--model",
    "--agents", "--engine"};
constexpr double max_timeout_seconds = 1e6;
constexpr std::size_t max_memory_mb = std::size_t{1} << 30; // a petabyte
constexpr std::size_t max_cl_agents = 100000;

// A whole decimal number within [low, high], nothing else.
bool parse_count(const std::string& text, unsigned long long low,
                 unsigned long long high, unsigned long long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  errno = 0;
  value = std::strtoull(text.c_str(), nullptr, 10);
  return errno == 0 && value >= low && value <= high;
}

// A positive number of seconds, possibly with decimals.
bool parse_seconds(const std::string& text, double& value) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
    return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value) &&
         value > 0 && value <= max_timeout_seconds;
}

bool parse_format(const std::string& text, output_format& format) {
  if (text == "text")
    format = output_format::text;
  else if (text == "csv")
    format = output_format::csv;
  else if (text == "json")
    format = output_format::json;
  else
    return false;
  return true;
}

// Applies one long option and its value; an error message or "".
std::string apply_long_option(const std::string& name, const std::string& value,
                              check_options& o) {
  auto bad = [&](const char* expected) {
    return "bad value '" + value + "' for option " + name + ": expected " +
           expected;
  };
  unsigned long long n = 0;
  if (name == "--format") {
    if (!parse_format(value, o.format))
      return bad("text, csv or json");
  } else if (name == "--timeout") {
    if (!parse_seconds(value, o.timeout_seconds))
      return bad("a positive number of seconds");
  } else if (name == "--jobs") {
    if (!parse_count(value, 1, max_jobs, n))
      return bad("a whole number from 1 to 256");
    o.jobs = static_cast<unsigned>(n);
  } else if (name == "--memory") {
    if (!parse_count(value, 1, max_memory_mb, n))
      return bad("a positive whole number of megabytes");
    o.memory_mb = static_cast<std::size_t>(n);
  } else if (name == "--agents") {
    if (!parse_count(value, 1, max_cl_agents, n))
      return bad("a whole number of agents from 1 to 100000");
    o.cl_agents = static_cast<std::size_t>(n);
  } else if (name == "--engine") {
    if (value == "exact")
      o.engine = embed::engine::exact;
    else if (value == "fast")
      o.engine = embed::engine::fast;
    else
      return bad("exact or fast");
  } else { // --dot, --model
    if (value.empty())
      return bad("a folder name");
    (name == "--dot" ? o.dot_directory : o.model_directory) = value;
  }
  return "";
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
    } else if (word == "--core" || word == "--explain") {
      (word == "--core" ? o.core : o.explain) = true;
    } else if (word.rfind("--core=", 0) == 0 ||
               word.rfind("--explain=", 0) == 0) {
      return option_error{"option " + word.substr(0, word.find('=')) +
                          " takes no value"};
    } else if (word == "-f" || word == "-F") {
      formula_source s{word == "-F", ""};
      if (!next_word(s.value))
        return option_error{"option " + word + " needs an argument"};
      if (s.is_file && s.value.empty())
        return option_error{"option -F needs a file name, or - for standard "
                            "input"};
      o.sources.push_back(std::move(s));
    } else if (word.rfind("--", 0) == 0 && word.size() > 2) {
      // --name=value, or --name value.
      std::size_t eq = word.find('=');
      std::string name = word.substr(0, eq);
      if (std::find(valued_options.begin(), valued_options.end(), name) ==
          valued_options.end())
        return option_error{"unknown option '" + name + "'"};
      std::string value;
      if (eq != std::string::npos)
        value = word.substr(eq + 1);
      else if (!next_word(value))
        return option_error{"option " + name + " needs a value"};
      if (std::string problem = apply_long_option(name, value, o);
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
  return "usage: " + program +
         " [options] (-f FORMULA | -F FILE)...\n"
         "Decides every formula and prints one record per formula.\n"
         "  -f FORMULA         a formula (repeatable)\n"
         "  -F FILE            a file of formulas, one per line; - for "
         "standard input;\n"
         "                     blank lines and lines starting with # are "
         "skipped;\n"
         "                     a FILE ending in .clf is one coalition-logic "
         "problem\n"
         "  --agents=K         CL problems range over K agents at least "
         "(default: the\n"
         "                     agent numbers that occur in each)\n"
         "  --format=FORMAT    text (default), csv or json (one object per "
         "line)\n"
         "  --timeout=SECONDS  stop a formula after this much time "
         "(default: none)\n"
         "  --jobs=N           decide N formulas at once (default 1)\n"
         "  --memory=MB        address-space limit of each decision "
         "(default: none)\n"
         "  --dot=DIR          write DIR/N-pretableau.dot and "
         "DIR/N-tableau.dot for\n"
         "                     the N-th formula (exact engine only)\n"
         "  --model=DIR        for each satisfiable formula, build a game "
         "model, check the\n"
         "                     formula on it, write DIR/N-model.json and "
         "DIR/N-model.dot\n"
         "  --engine=ENGINE    exact (default): the tableau, with its counts "
         "and phase\n"
         "                     times; fast: a SAT-based search for the same "
         "verdict,\n"
         "                     with its own figures, for large formulas\n"
         "  --core             for each unsatisfiable formula made of several "
         "conjuncts\n"
         "                     (its ;-separated formulas and the /\\ at their "
         "tops), find\n"
         "                     a minimal unsatisfiable set of them, shown by "
         "columns\n"
         "                     (1-based, ends included); the search decides "
         "with the fast\n"
         "                     engine whatever --engine says, within "
         "--timeout and --memory\n"
         "                     (a search cut short keeps the verdict, without "
         "a core)\n"
         "  --explain          add every vertex that elimination removed, in "
         "order, with\n"
         "                     its phase, round, rule (prestate, E2, E3) and "
         "the reason;\n"
         "                     with --dot, the pre-tableau shows each removed "
         "vertex grey\n"
         "                     with its rule (exact engine only)\n"
         "  -h, --help         this text\n"
         "Exit status: 0 when every formula was decided, 1 when one ended in "
         "an error\nor a timeout (or a file could not be read or written), 2 "
         "for a bad command line.\n";
}

} // namespace vorn::tools

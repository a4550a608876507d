#include "tools/Check_options.hpp"

namespace vorn::tools {
namespace {

// The options in --help order, kept in o.
std::vector<option_line> check_option_table(check_options& o) {
  return {
    {"-f", "FORMULA", value_kind::text, 0, 0, "", "a formula",
     "a formula (repeatable)",
     [&o](const option_value& v) { o.sources.push_back({false, v.text}); }},
    {"-F", "FILE", value_kind::name, 0, 0, "",
     "a file name, or - for standard input",
     "a file of formulas, one per line; - for standard input;\n"
     "blank lines and lines starting with # are skipped;\n"
     "a FILE ending in .clf is one coalition-logic problem",
     [&o](const option_value& v) { o.sources.push_back({true, v.text}); }},
    {"--agents", "K", value_kind::count, 1, 100000, "",
     "a whole number of agents from 1 to 100000",
     "CL problems range over K agents at least (default: the\n"
     "agent numbers that occur in each)",
     [&o](const option_value& v) {
       o.cl_agents = static_cast<std::size_t>(v.number);
     }},
    {"--format", "FORMAT", value_kind::choice, 0, 0, "text csv json",
     "text, csv or json", "text (default), csv or json (one object per line)",
     [&o](const option_value& v) {
       o.format = v.text == "csv"    ? output_format::csv
                  : v.text == "json" ? output_format::json
                                     : output_format::text;
     }},
    {"--timeout", "SECONDS", value_kind::seconds, 0, 1e6, "",
     "a positive number of seconds",
     "stop a formula after this much time (default: none)",
     [&o](const option_value& v) {
       o.timeout_seconds = v.number;
     }},
    {"--jobs", "N", value_kind::count, 1, 256, "",
     "a whole number from 1 to 256", "decide N formulas at once (default 1)",
     [&o](const option_value& v) {
       o.jobs = static_cast<unsigned>(v.number);
     }},
    {"--memory", "MB", value_kind::count, 1,
     static_cast<double>(std::size_t{1} << 30), "", // a petabyte
     "a positive whole number of megabytes",
     "address-space limit of each decision (default: none)",
     [&o](const option_value& v) {
       o.memory_mb = static_cast<std::size_t>(v.number);
     }},
    {"--dot", "DIR", value_kind::name, 0, 0, "", "a folder name",
     "write DIR/N-pretableau.dot and DIR/N-tableau.dot for\n"
     "the N-th formula (exact engine only)",
     [&o](const option_value& v) { o.dot_directory = v.text; }},
    {"--model", "DIR", value_kind::name, 0, 0, "", "a folder name",
     "for each satisfiable formula, build a game model, check the\n"
     "formula on it, write DIR/N-model.json and DIR/N-model.dot",
     [&o](const option_value& v) {
       o.model_directory = v.text;
     }},
    {"--engine", "ENGINE", value_kind::choice, 0, 0, "exact fast",
     "exact or fast",
     "exact (default): the tableau, with its counts and phase\n"
     "times; fast: a SAT-based search for the same verdict,\n"
     "with its own figures, for large formulas",
     [&o](const option_value& v) {
       o.engine = v.text == "fast" ? embed::engine::fast : embed::engine::exact;
     }},
    {"--core", "", value_kind::none, 0, 0, "", "",
     "for each unsatisfiable formula made of several conjuncts\n"
     "(its ;-separated formulas and the /\\ at their tops), find\n"
     "a minimal unsatisfiable set of them, shown by columns\n"
     "(1-based, ends included); the search decides with the fast\n"
     "engine whatever --engine says, within --timeout and --memory\n"
     "(a search cut short keeps the verdict, without a core)",
     [&o](const option_value&) { o.core = true; }},
    {"--explain", "", value_kind::none, 0, 0, "", "",
     "add every vertex that elimination removed, in order, with\n"
     "its phase, round, rule (prestate, E2, E3) and the reason;\n"
     "with --dot, the pre-tableau shows each removed vertex grey\n"
     "with its rule (exact engine only)",
     [&o](const option_value&) { o.explain = true; }},
    {"--shard", "I/N", value_kind::shard, 1, 1000000, "",
     "I/N, the I-th of N shards (1 <= I <= N <= 1000000)",
     "decide only the I-th of N interleaved shards of the batch:\n"
     "the formulas I, I+N, I+2N, ... (counted from 1 over all\n"
     "sources); records keep their source and line, and the\n"
     "numbers of their --dot and --model files",
     [&o](const option_value& v) {
       o.shard = {static_cast<std::size_t>(v.number),
                  static_cast<std::size_t>(v.count)};
     }},
  };
}

} // namespace

std::variant<check_options, option_error>
parse_check_options(const std::vector<std::string>& words) {
  check_options o;
  auto read = read_command_line(check_option_table(o), words,
                                operand_place::anywhere);
  if (auto* e = std::get_if<option_error>(&read))
    return *e;
  const read_command& command = std::get<read_command>(read);
  o.help = command.help;
  if (!command.operands.empty())
    return option_error{"unexpected argument '" + command.operands.front() +
                        "' (formulas are given with -f, files with -F)"};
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
  check_options unused;
  return "usage: " + program +
         " [options] (-f FORMULA | -F FILE)...\n"
         "Decides every formula and prints one record per formula.\n" +
         options_help(check_option_table(unused)) +
         "Exit status: 0 when every formula was decided, 1 when one ended in "
         "an error\nor a timeout (or a file could not be read or written), 2 "
         "for a bad command line.\n";
}

} // namespace vorn::tools

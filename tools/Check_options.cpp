/*
 * Turns the words of a command line into a check_options, or into one message saying why they
 * cannot be used. A single table describes the options: each row holds its help text, the values
 * it accepts and a function that stores the value in the caller's check_options. The parser hands
 * that table to read_command_line, which fills the options, and then tests the combinations that
 * no single row can judge. The usage text is made from the same table, so a new row reaches both
 * the parser and the help.
 */
#include "tools/Check_options.hpp"

#include "problems/Spec_file.hpp"

namespace vorn::tools {
namespace {

// Whether an --agents value is a number of agents (K) rather than a list.
bool is_agent_count(const std::string& text) {
  // The empty string has no character outside the digits, so it needs its own test to count as no
  // number. "12" is a count; "1,2" and "-3" hold another character and are read as lists.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// What is wrong with an --agents value; "" when it is taken.
std::string agents_fault(const std::string& text) {
  // The length is tested first so that std::stoul, which throws on overflow, sees six digits at
  // most, just enough for 100000. "0" and "999999" pass that test and fail the range; "0000001" is
  // refused for its seven digits.
  if (is_agent_count(text))
    return text.size() <= 6 && std::stoul(text) >= 1 &&
                   std::stoul(text) <= 100000
               ? ""
               : "expected a whole number of agents from 1 to 100000";
  // The list is read here only to see whether it throws; its result is dropped, and the --agents
  // row reads the text again to keep it.
  try {
    problems::read_agent_list(text);
  } catch (const problems::agent_list_error& e) {
    return e.what();
  }
  return "";
}

// The options in --help order, kept in o.
std::vector<option_line> check_option_table(check_options& o) {
  // The functions in the rows hold a reference to o, so o has to outlive every use of the table.
  // Rows without a value_name are plain switches whose function ignores its argument. Designated
  // initializers must follow the order in which option_line declares its members.
  return {
      {.name = "-f",
       .value_name = "FORMULA",
       .kind = value_kind::text,
       .expected = "a formula",
       .help = "a formula (repeatable)",
       .keep =
           [&o](const option_value& v) {
             // The flag is is_file. Formulas and files share one vector, so that a mix of -f and
             // -F keeps its order, on which the numbering of the batch rests.
             o.sources.push_back({false, v.text});
           }},
      {.name = "-F",
       .value_name = "FILE",
       .kind = value_kind::name,
       .expected = "a file name, or - for standard input",
       .help = "a file of formulas, one per line; - for standard input;\n"
               "blank lines and lines starting with # are skipped;\n"
               "a FILE ending in .clf is one coalition-logic problem, one\n"
               "ending in .atl a spec (its consistency, then each\n"
               "check's entailment)",
       .keep =
           [&o](const option_value& v) {
             // The name is kept as given, "-" included; what kind of source it is gets decided
             // later, from its ending.
             o.sources.push_back({true, v.text});
           }},
      {.name = "--agents",
       .value_name = "K|LIST",
       .kind = value_kind::text,
       .expected = "a whole number of agents from 1 to 100000, or a list "
                   "of agents such as robot,env or 1,2",
       .help = "K, a whole number: CL problems range over K agents at\n"
               "least (default: the agent numbers that occur in each);\n"
               "LIST, agents by name or number (robot,env or 1,2; one\n"
               "name alone too): the agents of every formula and of every\n"
               "spec without an agents line, as a spec declares them (no\n"
               "other agent may occur, and each of them counts)",
       .keep =
           [&o](const option_value& v) {
             // Must tell the two forms apart just as agents_fault does, since std::stoul relies on
             // the bounds tested there. Each form fills its own field: "3" sets cl_agents,
             // "robot,env" sets declared_agents.
             if (is_agent_count(v.text))
               o.cl_agents = std::stoul(v.text);
             else
               o.declared_agents = problems::read_agent_list(v.text);
           },
       .fault = agents_fault},
      {.name = "--format",
       .value_name = "FORMAT",
       .kind = value_kind::choice,
       .choices = "text csv json",
       .expected = "text, csv or json",
       .help = "text (default), csv or json (one object per line)",
       .keep =
           [&o](const option_value& v) {
             // Whatever is neither csv nor json becomes text, so a format added to the choices
             // needs a branch here as well.
             o.format = v.text == "csv"    ? formats::output_format::csv
                        : v.text == "json" ? formats::output_format::json
                                           : formats::output_format::text;
           }},
      {.name = "--timeout",
       .value_name = "SECONDS",
       .kind = value_kind::seconds,
       .low = 0,
       .high = 1e6,
       .expected = "a positive number of seconds",
       .help = "stop a formula after this much time (default: none)",
       .keep = [&o](const option_value& v) { o.timeout_seconds = v.number; }},
      {.name = "--jobs",
       .value_name = "N",
       .kind = value_kind::count,
       .low = 1,
       .high = 256,
       .expected = "a whole number from 1 to 256",
       .help = "decide N formulas at once (default 1)",
       .keep =
           [&o](const option_value& v) {
             // The row's range, 1 to 256, is what makes the narrowing to unsigned lossless.
             o.jobs = static_cast<unsigned>(v.number);
           }},
      {.name = "--memory",
       .value_name = "MB",
       .kind = value_kind::count,
       .low = 1,
       .high = static_cast<double>(std::size_t{1} << 30), // a petabyte
       .expected = "a positive whole number of megabytes",
       .help = "memory budget of each decision (default: none)",
       .keep =
           [&o](const option_value& v) {
             // Kept in megabytes; run_check shifts it left by 20 to get bytes. The row's upper
             // bound of 2^30 thus gives 2^50 bytes, which a 64-bit size_t holds.
             o.memory_mb = static_cast<std::size_t>(v.number);
           }},
      {.name = "--dot",
       .value_name = "DIR",
       .kind = value_kind::name,
       .expected = "a folder name",
       .help = "write DIR/N-pretableau.dot and DIR/N-tableau.dot for\n"
               "the N-th formula (exact engine only)",
       .keep = [&o](const option_value& v) { o.dot_directory = v.text; }},
      {.name = "--model",
       .value_name = "DIR",
       .kind = value_kind::name,
       .expected = "a folder name",
       .help = "for each satisfiable formula, build a game model, check the\n"
               "formula on it, write DIR/N-model.json and DIR/N-model.dot",
       .keep = [&o](const option_value& v) { o.model_directory = v.text; }},
      {.name = "--engine",
       .value_name = "ENGINE",
       .kind = value_kind::choice,
       .choices = "exact fast",
       .expected = "exact or fast",
       .help = "exact (default): the tableau, with its counts and phase\n"
               "times; fast: a SAT-based search for the same verdict,\n"
               "with its own figures, for large formulas",
       .keep =
           [&o](const option_value& v) {
             o.engine =
                 v.text == "fast" ? embed::engine::fast : embed::engine::exact;
           }},
      {.name = "--core",
       .help = "for each unsatisfiable formula made of several conjuncts\n"
               "(its ;-separated formulas and the /\\ at their tops), find\n"
               "a minimal unsatisfiable set of them, shown by columns\n"
               "(1-based, ends included); the search decides with the fast\n"
               "engine whatever --engine says, within --timeout and --memory\n"
               "(a search cut short keeps the verdict, without a core)",
       .keep = [&o](const option_value&) { o.core = true; }},
      {.name = "--explain",
       .help = "add every vertex that elimination removed, in order, with\n"
               "its phase, round, rule (prestate, E2, E3) and the reason;\n"
               "with --dot, the pre-tableau shows each removed vertex grey\n"
               "with its rule (exact engine only)",
       .keep = [&o](const option_value&) { o.explain = true; }},
      {.name = "--syntax",
       .value_name = "SYNTAX",
       .kind = value_kind::choice,
       .choices = "extended vorn",
       .expected = "extended or vorn",
       .help = "extended (default): vorn's own formulas, and agents by\n"
               "name, the spellings !, &, |, =>, <->, true, false and\n"
               "CTL's AX, EF, A(f U g), ...; vorn: vorn's own alone, with its\n"
               "messages",
       .keep =
           [&o](const option_value& v) {
             o.syntax = v.text == "vorn" ? embed::language::vorn
                                         : embed::language::extended;
           }},
      {.name = "--valid",
       .help = "each formula's record says whether it is valid (\"valid\"\n"
               "or \"not valid\", with a model where it fails under --model)",
       .keep = [&o](const option_value&) { o.valid = true; }},
      {.name = "--equivalent-to",
       .value_name = "FORMULA",
       .kind = value_kind::text,
       .expected = "a formula",
       .help = "each formula's record says whether it is equivalent to\n"
               "FORMULA (\"equivalent\" or \"not equivalent\", with a model\n"
               "where one holds and the other does not under --model)",
       .keep = [&o](const option_value& v) { o.equivalent_to = v.text; }},
      {.name = "--redundant",
       .help = "a spec's consistency record lists the\n"
               "requirements that the others entail",
       .keep = [&o](const option_value&) { o.redundant = true; }},
      {.name = "--shard",
       .value_name = "I/N",
       .kind = value_kind::shard,
       .low = 1,
       .high = 1000000,
       .expected = "I/N, the I-th of N shards (1 <= I <= N <= 1000000)",
       .help = "decide only the I-th of N interleaved shards of the batch:\n"
               "the formulas I, I+N, I+2N, ... (counted from 1 over all\n"
               "sources); records keep their source and line, and the\n"
               "numbers of their --dot and --model files",
       .keep =
           [&o](const option_value& v) {
             // For "2/3" the index is 2 and the count 3, and job_source keeps the ranks that leave
             // 1 when divided by 3: formulas 2, 5, 8 and so on. The lower bound of 1 matters, as
             // the count is used as a divisor.
             o.shard = {static_cast<std::size_t>(v.number),
                        static_cast<std::size_t>(v.count)};
           }},
  };
}

} // namespace

// Returns the first fault met, so the order of the tests decides which message a command line with
// several faults gets. The tests of combinations run once all words are read, so they do not
// depend on the order of the options.
std::variant<check_options, option_error>
parse_check_options(const std::vector<std::string>& words) {
  check_options o;
  // The table is a temporary that lives until this call ends, while o, declared before it,
  // receives the values.
  auto read =
      read_command_line(check_option_table(o), words, operand_place::anywhere);
  if (auto* e = std::get_if<option_error>(&read))
    return *e;
  const read_command& command = std::get<read_command>(read);
  o.help = command.help;
  // Operands are accepted anywhere while reading so that a formula written without -f gets this
  // hint; only the first one is named.
  if (!command.operands.empty())
    return option_error{"unexpected argument '" + command.operands.front() +
                        "' (formulas are given with -f, files with -F)"};
  // Help needs no source, since run_check prints the usage and returns before it looks at any.
  if (!o.help && o.sources.empty())
    return option_error{"no formula given: use -f FORMULA or -F FILE"};
  if (o.engine == embed::engine::fast && !o.dot_directory.empty())
    return option_error{"--dot draws the tableaux of the exact engine: it "
                        "cannot be used with --engine=fast"};
  // equivalent_to is tested for presence, not for content. With both options set, run_check would
  // let the equivalence replace the validity.
  if (o.valid && o.equivalent_to)
    return option_error{"--valid and --equivalent-to ask two questions of "
                        "each formula: give one of them"};
  // Only the list form conflicts: a count such as --agents=3 leaves declared_agents empty and goes
  // with either syntax.
  if (!o.declared_agents.empty() && o.syntax == embed::language::vorn)
    return option_error{"--agents=LIST declares the agents of the extended "
                        "language: it cannot be used with --syntax=vorn"};
  // --core and --model have no such test and are taken with both engines.
  if (o.engine == embed::engine::fast && o.explain)
    return option_error{"--explain tells how the exact engine's tableau was "
                        "pruned: it cannot be used with --engine=fast"};
  return o;
}

// The exit statuses told here have to agree with run_check, which returns 2 for a parse error and
// 1 once anything was complained about or left undecided.
std::string check_usage(const std::string& program) {
  // The table needs an object for its functions to refer to; nothing in the text is taken from it.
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

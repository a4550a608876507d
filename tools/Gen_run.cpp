/*
 * Turns a family name and its values into formulas or, with --clf, into problem files. run_gen
 * reads the command line, read_ranges makes one inclusive range per parameter, and
 * for_each_combination walks the product of those ranges, handing each tuple to a callback that
 * generates and writes it. The callback skips tuples that are no instance of the family, so a run
 * is refused for its values only when nothing at all came out. Command-line mistakes go through
 * one fail function and give status 2; trouble with a folder, a problem or a file gives status 1.
 */
#include "tools/Gen_run.hpp"

#include "tools/Check_run.hpp"
#include "tools/Option_table.hpp"
#include "problems/Cl_writer.hpp"
#include "problems/Formula_generator.hpp"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

namespace vorn::tools {
namespace {

// The values a parameter takes: one number, or every number of "A..B".
struct value_range {
  // Both ends are included, so a single value is stored as first == last; write_clf relies on that
  // to recognise it.
  long first = 0;
  long last = 0;
};

// Accepts digits only. The check comes before strtol because strtol itself would let through
// leading blanks and a sign, so "-3", "+3" and " 3" are all refused here, as is the empty text.
bool parse_number(const std::string& text, long& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  // strtol reports overflow only through errno and leaves it alone on success, so an older error
  // has to be cleared first.
  errno = 0;
  char* end = nullptr;
  value = std::strtol(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// "" or a message naming the parameter.
std::string parse_range(const std::string& text, const problems::family& f,
                        std::size_t index, value_range& range) {
  // On success both ends of the range are set and lie within the family's limits for this
  // parameter; after a message, the range may be half filled and must not be used.
  const std::string name = f.parameters[index];
  const std::string limits = std::to_string(f.minimum[index]) + " to " +
                             std::to_string(f.maximum[index]);
  // The text is split at the first "..": "3..7" gives "3" and "7". In "3.." the second half is
  // empty and in "1..2..3" it is "2..3"; parse_number refuses both.
  std::size_t dots = text.find("..");
  // For a single number the comma expression copies first into last and yields true, so it runs
  // only once the number has been parsed.
  bool ok = dots == std::string::npos
                ? parse_number(text, range.first) &&
                      (range.last = range.first, true)
                : parse_number(text.substr(0, dots), range.first) &&
                      parse_number(text.substr(dots + 2), range.last);
  if (!ok)
    return "bad value '" + text + "' for " + name +
           ": expected a whole number or a range A..B";
  if (range.first > range.last)
    return "empty range '" + text + "' for " + name;
  // The range is known not to be empty by now, so testing its two outer ends covers every value in
  // between.
  if (range.first < f.minimum[index] || range.last > f.maximum[index])
    return "value '" + text + "' for " + name + " outside " + limits;
  return "";
}

// Required parameters are printed bare and each optional one opens a bracket, all of them closed
// together at the end: with one required out of three, "A [B [C]]". The nesting shows that an
// optional value can be given only after those before it.
std::string list_families() {
  std::string out;
  for (const problems::family& f : problems::families()) {
    out += "  " + std::string(f.name);
    for (std::size_t i = 0; i < f.parameters.size(); ++i)
      out += i < f.required ? " " + std::string(f.parameters[i])
                            : " [" + std::string(f.parameters[i]);
    out += std::string(f.parameters.size() - f.required, ']');
    out += "\n      " + std::string(f.summary) + "\n";
  }
  return out;
}

// Calls emit for every combination of values, the last parameter fastest.
template <class F>
void for_each_combination(const std::vector<value_range>& ranges,
                          std::vector<long>& values, std::size_t i, F&& emit) {
  // A full tuple has been chosen. The same vector is reused for every call, so emit must copy what
  // it wants to keep. With no ranges at all, emit is called once with an empty tuple.
  if (i == ranges.size()) {
    emit(values);
    return;
  }
  // The end is tested after the value is used and before ++v, so a range ending at the largest
  // long would not overflow. The ranges 1..2 and 5..6 give 1 5, 1 6, 2 5, 2 6.
  for (long v = ranges[i].first;; ++v) {
    values[i] = v;
    for_each_combination(ranges, values, i + 1, emit);
    if (v == ranges[i].last)
      break;
  }
}

// "FAMILY V1 V2": an instance in messages; with "-" instead of blanks, the
// name of its file.
std::string instance_name(const problems::family& f, const std::vector<long>& values,
                          char separator) {
  std::string name = f.name;
  for (long v : values)
    name += separator + std::to_string(v);
  return name;
}

// --clf: the instances as CL problem files; returns the exit status. Without
// a folder, the ranges must be single values.
int write_clf(const std::string& program, const problems::family& f,
              const std::vector<value_range>& ranges,
              const std::string& folder, std::ostream& out, std::ostream& err,
              const std::function<int(const std::string&)>& fail) {
  // Checked before any output, so a refused range leaves nothing half written on standard output.
  // Parameters left to their defaults are single values and pass.
  for (const value_range& r : ranges)
    if (folder.empty() && r.first != r.last)
      return fail("--clf writes one problem on standard output: give single "
                  "values, or --clf=DIR for ranges");
  if (!folder.empty()) {
    // A folder that exists already is no error for create_directories. The is_directory test then
    // also catches a path that names something else; in that case ec may be empty, and the message
    // gives no reason.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec)) {
      err << program << ": cannot create the folder '" << folder << "'"
          << (ec ? ": " + ec.message() : std::string()) << "\n";
      return 1;
    }
  }
  int status = 0;
  // Counts the problems generated, including one whose file then could not be written.
  std::size_t written = 0;
  std::vector<long> values(ranges.size());
  for_each_combination(ranges, values, 0, [&](const std::vector<long>& vs) {
    // A range may cover tuples that are no instance; they are passed over silently and do not
    // change the status.
    if (!problems::is_instance(f, vs))
      return;
    auto problem = problems::generate_cl_problem(f, vs);
    // A problem that cannot be generated is reported and the walk goes on with the next tuple;
    // only the final status remembers it.
    if (auto* why = std::get_if<std::string>(&problem)) {
      err << program << ": " << instance_name(f, vs, ' ') << ": " << *why
          << "\n";
      status = 1;
      return;
    }
    const std::string text = problems::clf_text(std::get<problems::cl_problem>(problem));
    ++written;
    if (folder.empty()) {
      out << text;
      return;
    }
    const std::string path =
        (std::filesystem::path(folder) / (instance_name(f, vs, '-') + ".clf"))
            .string();
    // The path is printed only after the file has been written whole, so the names on standard
    // output can be used as a list of finished files.
    if (std::string trouble = write_text_file(path, text); !trouble.empty()) {
      err << program << ": " << trouble << "\n";
      status = 1;
      return;
    }
    out << path << "\n";
  });
  out.flush();
  err.flush();
  // With status 1 the reason has been reported already, so the message about unsuitable values is
  // kept for runs in which every tuple was skipped.
  if (written == 0 && status == 0)
    return fail(std::string("no formula of ") + f.name +
                " has these values (next_fan needs M <= K)");
  return status;
}

// The ranges of every parameter, from the values given and the defaults;
// "" or a message naming the value.
std::string read_ranges(const problems::family& f, const std::vector<std::string>& given,
                        std::vector<value_range>& ranges) {
  // The count is checked first because the loop below relies on it: each parameter without a given
  // value is then an optional one. The caller must pass ranges already sized to the number of
  // parameters.
  if (given.size() < f.required || given.size() > f.parameters.size())
    return std::string(f.name) + " takes " +
           (f.required == f.parameters.size()
                ? std::to_string(f.required)
                : std::to_string(f.required) + " to " +
                      std::to_string(f.parameters.size())) +
           " value(s), " + std::to_string(given.size()) + " given";
  for (std::size_t k = 0; k < ranges.size(); ++k) {
    if (k >= given.size()) {
      // The defaults start at the first optional parameter, hence the shift: with one required
      // parameter, parameter 2 takes defaults[1].
      long d = f.defaults[k - f.required];
      ranges[k] = {d, d};
    } else if (std::string problem = parse_range(given[k], f, k, ranges[k]);
               !problem.empty()) {
      return problem;
    }
  }
  return "";
}

// What the command line asks for besides the family and its values.
struct gen_options {
  bool with_parameters = false;
  bool clf = false;
  std::string clf_folder; // empty: one problem on standard output
  bool list = false;
};

// The options in --help order, kept in o.
std::vector<option_line> gen_option_table(gen_options& o) {
  // The callbacks hold a reference to o, so o must outlive the table and every use of it.
  return {
      {.name = "--with-parameters",
       .help = "write \"# FAMILY VALUE...\" before each formula (vorn-check\n"
               "skips such lines)",
       .keep = [&o](const option_value&) { o.with_parameters = true; }},
      {.name = "--clf",
       .value_name = "DIR",
       .kind = value_kind::name,
       .expected = "a folder name",
       .help = "write the problem as a coalition-logic problem file (the\n"
               "clause format of CL provers) instead: one problem on\n"
               "standard output, or with --clf=DIR each to\n"
               "DIR/FAMILY-VALUE-....clf, naming the files on standard\n"
               "output. Formulas with G, F or U (but for <<>>G around\n"
               "conjuncts) have no such form",
       .keep =
           [&o](const option_value& v) {
             o.clf = true;
             o.clf_folder = v.text;
           },
       .value_optional = true},
      {.name = "--list",
       .help = "this text, which ends with the families",
       .keep = [&o](const option_value&) { o.list = true; }},
  };
}

} // namespace

std::string gen_usage(const std::string& program) {
  // The table needs an object for its callbacks to refer to, even when only its help texts are
  // wanted.
  gen_options unused;
  return "usage: " + program +
         " [--with-parameters] FAMILY VALUE...\n"
         "       " +
         program +
         " --clf[=DIR] FAMILY VALUE...\n"
         "       " +
         program +
         " --list\n"
         "Prints formulas of a family, one per line, ready for vorn-check -F "
         "-.\n"
         "A VALUE is a whole number or a range A..B (one formula per value, "
         "the last\nparameter varying fastest).\n" +
         options_help(gen_option_table(unused)) + "Families:\n" +
         list_families();
}

int run_gen(const std::string& program, const std::vector<std::string>& words,
            std::ostream& out, std::ostream& err) {
  // Every mistake in the command line ends here, so callers can return its result directly as the
  // exit status, 2.
  auto fail = [&](const std::string& message) {
    err << bad_command_line(program, message);
    err.flush();
    return 2;
  };
  gen_options options;
  auto read = read_command_line(gen_option_table(options), words,
                                operand_place::last);
  if (auto* e = std::get_if<option_error>(&read))
    return fail(e->message);
  const read_command& command = std::get<read_command>(read);
  // Handled before the operands are looked at, so neither --help nor --list needs a family.
  if (command.help || options.list) {
    out << gen_usage(program);
    return 0;
  }
  if (options.clf && options.with_parameters)
    return fail("--with-parameters does not go with --clf (a problem file "
                "has no comments)");
  const std::vector<std::string>& operands = command.operands;
  if (operands.empty())
    return fail("no family given");
  const problems::family* f = problems::find_family(operands.front());
  if (!f)
    return fail("unknown family '" + operands.front() + "'");
  const std::vector<std::string> given(operands.begin() + 1, operands.end());
  std::vector<value_range> ranges(f->parameters.size());
  if (std::string problem = read_ranges(*f, given, ranges); !problem.empty())
    return fail(problem);
  if (options.clf)
    return write_clf(program, *f, ranges, options.clf_folder, out, err, fail);
  std::vector<long> values(ranges.size());
  // Tells a run with no output from a useful one, since skipped tuples leave no other trace.
  std::size_t printed = 0;
  for_each_combination(ranges, values, 0, [&](const std::vector<long>& vs) {
    std::optional<std::string> text = generate(*f, vs);
    if (!text)
      return;
    if (options.with_parameters) {
      out << "# " << f->name;
      for (long v : vs)
        out << ' ' << v;
      out << '\n';
    }
    out << *text << '\n';
    ++printed;
  });
  out.flush();
  if (printed == 0)
    return fail(std::string("no formula of ") + f->name +
                " has these values (next_fan needs M <= K)");
  return 0;
}

} // namespace vorn::tools

/*
 * Parses the command line, then decides formulas either once, from the arguments, or repeatedly
 * through a menu, and turns each way of ending into an exit status. The settings read from the
 * arguments choose the console's mode; both modes lead to decide_and_report, which reads the text,
 * decides it and prints the report. Failures below that level leave by throwing small structs that
 * run catches. The console shares one finished_decision with its caller, and the menu path empties
 * it before timing the next decision.
 */
#include "driver/Vorn.hpp"

#include "embed/Formula_reader.hpp"
#include "formula/Preselected_formulas.hpp"
#include "report/Clock.hpp"
#include "report/Failure_messages.hpp"
#include "report/Result_report.hpp"

#include <array>
#include <stdexcept>
#include <string>

namespace vorn::driver {
namespace {

// Ends the program with exit status 2 after a diagnostic on standard error.
struct input_ended {};
struct bad_choice {};
// Ends the program with exit status 0 after vorn's message for the failure.
struct unreadable_text {
  // Carries the failure itself up to run, which turns it into the printed message.
  embed::reading_failure failure;
};

struct option {
  const char* name;
  bool takes_word;
  const char* help;
};
// Feeds the help text only. read_command_line tests the words itself, so a new option needs a row
// here and a branch there.
const std::array<option, 3> option_table{{
    {"-o", false, ": for one shot mode"},
    {"-v", false, ": to obtain the initial and final tableau (verbatim mode)"},
    {"-f", true, ": input formula in one shot mode "},
}};

// The printed numbers must match the order of preselected_formulas, because a reply n picks
// element n - 1. Adjacent literals without a comma form one row, as in the row that starts with
// 26.
const std::array<const char*, 22> preselected_display{
    "1.  p            2.  p /\\ q            3.  p \\/ q",
    "4.  p -> q        5.  <<1>>Xp           6.  <<1>>Fp",
    "7.  <<1>>Gp      8.  <<1>>p U q        9.  ~<<1>>pUq",
    "10.  ~<<1>>Fp    11.  <<1,2>>p U q /\\ <<1,2>>Xr",
    "12.  <<1,2>>p U q /\\ <<3,4>>Xr     13.  <<1,2>>p U q /\\ <<2,3>>Xr",
    "14.  <<2,1>>p U q /\\ <<3,2>>Xr     15.  <<>>p U q /\\ <<1,2>>Xr",
    "16.  ~<<1,2>>Xp /\\ <<1>>Gp         17.  ~<<1,2>>Xp /\\ <<1,2,3>>Gp",
    "18.  ~p \\/ <<1>>Fp                 19.  p /\\ ~p",
    "20.  (p/\\q) /\\ <<1>>G~(p /\\ q)     21.  <<1>>Gp /\\ ~<<2>>F<<1>>Gp",
    "22.  <<1>>Xp /\\ ~<<1>>Xp           23.  <<1>>p U q \\/ ~<<1>>Gq",
    "24.  <<1,2>>p U (~<<1>>G p)        25.  <<1>>(~<<1,2>>Gp) U q",
    "26.  <<>>G<<>>p U q                27.  ~<<1>>Gp /\\ <<1,2>>Xp /\\ "
    "~<<2>>X~p",
    "28.  <<1>>X p /\\ <<2>>Xq /\\ <<1,2>>Xr /\\ ~<<1>>Xr /\\ ~<<3>>Xq",
    "29.  ~<<1>>Xr /\\ ~<<3>>Xq /\\ <<1>>Xp /\\ <<2>>Xq /\\ <<1,2>>Xr",
    "30.  ~<<1>>Xr /\\ <<1>>Xp /\\ <<2>>Xq /\\ ~<<3>>Xq /\\ <<1,2>>Xr",
    "31.  <<1,2,3>>G<<2,3,4>>G(p/\\q)    32.  <<1,2,3>>G<<2,3>>G(p/\\q) /\\ "
    "<<4>>X~p",
    "33.  ~~<<1>>pUq                    34.  ~(<<1>>Gp \\/ <<1>>G~p)",
    "35.  ~(<<1>>Gp /\\ <<1>>G~p)        36.  ~<<1>>pU~<<2>>qUr",
    "37.  <<1>>G~q /\\<<2>>pUq           38.  <<1>>Gp /\\ ~<<1,2>>Gp",
    "39.  ~<<1>>Xp /\\<<2>>X~p           40.  <<1>>Xp /\\ <<2>>X~p",
    "41.  <<1>>pUq /\\ <<2>>q U r /\\ <<2>>G~r",
    "42.  <<1>>pUq /\\ <<2>>q U r /\\ <<1>>G~r",
};

const char* const frame = "         ----------------------------------------------";

// The text may have at most 44 characters, since the subtraction is unsigned. An odd remainder
// puts the extra space on the right: 37 characters get 3 spaces before and 4 after.
std::string framed(const std::string& text) {
  // 44 characters between the bars, the text centred.
  std::size_t left = (44 - text.size()) / 2;
  return "         |" + std::string(left, ' ') + text +
         std::string(44 - left - text.size(), ' ') + "|";
}

using report::print_line;

struct settings {
  bool one_shot_mode = false;
  bool verbatim_mode = false;
  std::string input_formula;
};

// Holds references to the streams and to the kept decision, so all of them must outlive it.
class console {
public:
  console(std::istream& in, std::ostream& out, std::ostream& err,
          bool verbatim, finished_decision& kept)
      : in_(in), out_(out), err_(err), verbatim_(verbatim), kept_(kept) {}

  void print_banner() {
    print_line(out_, frame);
    print_line(out_, "         |           VORN : ATL tableau tool          |");
    print_line(out_, framed("Decision procedures for multi-agent logics"));
    print_line(out_, framed("VORN team, 1 Tableau Lane, Logic City"));
    print_line(out_, frame);
    print_line(out_, "");
  }

  void print_menu() {
    for (const char* line : {"", "Options:", "--------", "1) Enter a formula",
                             "2) Choose a preselected formula", "3) Close", ""})
      print_line(out_, line);
    out_ << "Your choice?  ";
  }

  std::string read_line(const char* awaited) {
    // The prompt may still be buffered; flushing shows it before the program waits for input.
    out_.flush();
    std::string line;
    // A last line without a newline is still returned; the failure branch is reached only when
    // nothing could be read.
    if (!std::getline(in_, line)) {
      err_ << "Error : end of input while waiting for " << awaited << ".\n";
      err_.flush();
      throw input_ended{};
    }
    return line;
  }

  void decide_and_report(const std::string& text) {
    auto formulas = std::make_shared<formula_factory>();
    auto read = embed::read_formulas(text, *formulas);
    // Thrown before kept_ is assigned. In the dialogue this also leaves the menu loop, so one
    // unreadable formula ends the session.
    if (auto* failure = std::get_if<embed::reading_failure>(&read))
      throw unreadable_text{std::move(*failure)};
    const formula_set set = std::get<formula_set>(read);
    report::phase_lines phases(out_, start_time_);
    kept_.last = decision::decide(formulas, set, phases);
    report::print_report(out_, kept_.last, start_time_, verbatim_);
    report::print_timed_line(out_, "End of the procedure", start_time_);
  }

  // The clock of a decision the user asked for starts after the memory of
  // the previous one is given back.
  void restart_clock() {
    kept_.last = {};
    start_time_ = report::processor_time();
  }

  void run_one_shot(const std::string& text) {
    print_banner();
    decide_and_report(text);
  }

  // One menu turn; false when the user closes.
  bool menu_turn() {
    print_menu();
    std::string line = read_line("a menu choice");
    // The reply must match exactly. Anything else, such as an empty line or "1" followed by a
    // space, just brings the menu back.
    if (line == "1") {
      print_line(out_, "Enter a formula:  ");
      restart_clock();
      decide_and_report(read_line("a formula"));
    } else if (line == "2") {
      choose_preselected_formula();
    } else if (line == "3") {
      return false;
    }
    return true;
  }

  void choose_preselected_formula() {
    for (const char* line : preselected_display)
      print_line(out_, line);
    print_line(out_, "");
    out_ << "Your choice ?  ";
    restart_clock();
    std::string line = read_line("a formula number");
    long long n = 0;
    // n is meaningful only if parsing succeeded, so that test comes first. The range check keeps
    // the index below within 0 to 41.
    if (!parse_choice_number(line, n) || n < 1 || n > 42) {
      err_ << "Error : invalid formula number.\n";
      err_.flush();
      throw bad_choice{};
    }
    decide_and_report(preselected_formulas[static_cast<std::size_t>(n - 1)]);
  }

  void run_dialogue() {
    print_banner();
    while (menu_turn()) {
    }
    // Reached only through menu choice 3; the exceptions skip it.
    print_line(out_, "--- END ---");
  }

private:
  std::istream& in_;
  std::ostream& out_;
  std::ostream& err_;
  bool verbatim_;
  finished_decision& kept_;
  // The processor time the elapsed times count from: the start of the
  // process in one-shot mode, the menu choice in the dialogue.
  double start_time_ = 0.0;
};

std::string usage_block(const std::string& usage_text) {
  std::string block = usage_text + "\n";
  auto row = [&](const char* name, const char* help) {
    block += std::string("  ") + name + " " + help + "\n";
  };
  for (const option& o : option_table)
    row(o.name, o.help);
  row("-help", " Display this list of options");
  row("--help", " Display this list of options");
  return block;
}

// Returns -1 when the command line was accepted, else the exit status.
int read_command_line(int argc, const char* const* argv, settings& s,
                      std::ostream& out, std::ostream& err) {
  std::string program = argc > 0 && argv[0] ? argv[0] : "vorn";
  std::string usage = "usage: (1) " + program + " [-v] \n       (2) " +
                      program + " -o [-v] [-f string] \n";
  // Returns the exit status, so a caller can report and leave in one statement.
  auto fail = [&](const std::string& line) {
    err << line << usage_block(usage);
    err.flush();
    return 2;
  };
  // Words are handled from left to right, and the first help request or error ends the scan: later
  // words are not looked at.
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (word.empty() || word[0] != '-')
      return fail(program + ": Bad argument : " + word + ".\n");
    if (word == "-help" || word == "--help") {
      out << usage_block(usage);
      out.flush();
      return 0;
    }
    if (word == "-o") {
      s.one_shot_mode = true;
    } else if (word == "-v") {
      s.verbatim_mode = true;
    } else if (word == "-f") {
      if (i + 1 >= argc)
        return fail(program + ": option `-f' needs an argument.\n");
      // The next word is taken whatever it looks like, so "-f -o" makes "-o" the formula. A
      // repeated -f replaces the earlier text.
      s.input_formula = argv[++i];
    } else {
      return fail(program + ": unknown option `" + word + "'.\n");
    }
  }
  return -1;
}

int digit_value(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  // Larger than any base in use, so the single test against the base rejects both non-digits and
  // digits too big for it, such as 8 in octal.
  return 99;
}

} // namespace

// value is written only on success. Spaces are not skipped, so a blank before or after the number
// makes the reply invalid.
bool parse_choice_number(std::string_view text, long long& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  int base = 10;
  // A lone "0" has no second character and stays decimal; "0x" alone loses both characters and is
  // refused by the next check.
  if (i + 1 < text.size() && text[i] == '0') {
    char b = text[i + 1];
    base = b == 'x' ? 16 : b == 'o' ? 8 : b == 'b' ? 2 : 10;
    if (base != 10)
      i += 2;
  }
  // The first character after sign and prefix must be a digit: "_1" fails, while "1_0" reads as
  // 10.
  if (i >= text.size() || digit_value(text[i]) >= base)
    return false;
  unsigned long long v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] == '_')
      continue;
    int d = digit_value(text[i]);
    if (d >= base || v > (static_cast<unsigned long long>(1) << 62) / 8)
      return false;
    // For "0x2A", v goes from 0 to 2 and then to 2 * 16 + 10 = 42, the highest number the menu
    // accepts.
    v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
  }
  value = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
  return true;
}

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out,
        std::ostream& err) {
  // Local to this call, so the last decision is freed before the caller gets the status.
  finished_decision kept;
  return run(argc, argv, in, out, err, kept);
}

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out,
        std::ostream& err, finished_decision& kept) {
  settings s;
  if (int status = read_command_line(argc, argv, s, out, err); status >= 0)
    return status;
  console c(in, out, err, s.verbatim_mode, kept);
  try {
    if (s.one_shot_mode)
      c.run_one_shot(s.input_formula);
    else
      c.run_dialogue();
    return 0;
  } catch (const input_ended&) {
    // Nothing is printed here, because the thrower has already written the diagnostic.
    return 2;
  } catch (const bad_choice&) {
    return 2;
  } catch (const unreadable_text& e) {
    // Goes to out rather than err, and control then falls through to the final return of 0.
    print_line(out, std::string("Error : ") + embed::console_message(e.failure));
  } catch (const std::exception&) {
    print_line(out, std::string("Error : ") + report::unexpected_failure);
  }
  return 0;
}

} // namespace vorn::driver

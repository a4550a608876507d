// The driver, run in-process on string streams: the command line, the menu
// dialogue, the preselected-number reply, the failures that end the program,
// the time format, and the reset of the store between two formulas.

#include "driver/Vorn.hpp"

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vorn::test_support;

using namespace vorn;

// The banner as print_banner draws it: frame, title, the two framed lines
// this program chose, frame, then an empty line.
const std::string banner =
    "         ----------------------------------------------\n"
    "         |           VORN : ATL tableau tool          |\n"
    "         | Decision procedures for multi-agent logics |\n"
    "         |   VORN team, 1 Tableau Lane, Logic City    |\n"
    "         ----------------------------------------------\n"
    "\n";

// The prompt ends without a line end and the typed reply is not echoed to the output stream, so
// whatever comes next follows "Your choice?  " directly. When the menu is shown twice, its leading
// line end closes the earlier prompt line.
const std::string menu = "\n"
                         "Options:\n"
                         "--------\n"
                         "1) Enter a formula\n"
                         "2) Choose a preselected formula\n"
                         "3) Close\n"
                         "\n"
                         "Your choice?  ";

// Expected just where the reply "3" closes the menu. Where an expected output leaves it out, the
// program must have ended some other way.
const std::string end_line = "--- END ---\n";

// The list of the 42 formulas as the user sees it, then the number prompt.
const std::string preselected_prompt =
    R"(1.  p            2.  p /\ q            3.  p \/ q
4.  p -> q        5.  <<1>>Xp           6.  <<1>>Fp
7.  <<1>>Gp      8.  <<1>>p U q        9.  ~<<1>>pUq
10.  ~<<1>>Fp    11.  <<1,2>>p U q /\ <<1,2>>Xr
12.  <<1,2>>p U q /\ <<3,4>>Xr     13.  <<1,2>>p U q /\ <<2,3>>Xr
14.  <<2,1>>p U q /\ <<3,2>>Xr     15.  <<>>p U q /\ <<1,2>>Xr
16.  ~<<1,2>>Xp /\ <<1>>Gp         17.  ~<<1,2>>Xp /\ <<1,2,3>>Gp
18.  ~p \/ <<1>>Fp                 19.  p /\ ~p
20.  (p/\q) /\ <<1>>G~(p /\ q)     21.  <<1>>Gp /\ ~<<2>>F<<1>>Gp
22.  <<1>>Xp /\ ~<<1>>Xp           23.  <<1>>p U q \/ ~<<1>>Gq
24.  <<1,2>>p U (~<<1>>G p)        25.  <<1>>(~<<1,2>>Gp) U q
26.  <<>>G<<>>p U q                27.  ~<<1>>Gp /\ <<1,2>>Xp /\ ~<<2>>X~p
28.  <<1>>X p /\ <<2>>Xq /\ <<1,2>>Xr /\ ~<<1>>Xr /\ ~<<3>>Xq
29.  ~<<1>>Xr /\ ~<<3>>Xq /\ <<1>>Xp /\ <<2>>Xq /\ <<1,2>>Xr
30.  ~<<1>>Xr /\ <<1>>Xp /\ <<2>>Xq /\ ~<<3>>Xq /\ <<1,2>>Xr
31.  <<1,2,3>>G<<2,3,4>>G(p/\q)    32.  <<1,2,3>>G<<2,3>>G(p/\q) /\ <<4>>X~p
33.  ~~<<1>>pUq                    34.  ~(<<1>>Gp \/ <<1>>G~p)
35.  ~(<<1>>Gp /\ <<1>>G~p)        36.  ~<<1>>pU~<<2>>qUr
37.  <<1>>G~q /\<<2>>pUq           38.  <<1>>Gp /\ ~<<1,2>>Gp
39.  ~<<1>>Xp /\<<2>>X~p           40.  <<1>>Xp /\ <<2>>X~p
41.  <<1>>pUq /\ <<2>>q U r /\ <<2>>G~r
42.  <<1>>pUq /\ <<2>>q U r /\ <<1>>G~r

Your choice ?  )";

// The name "vorn" in both synopsis lines is the argv[0] that Vorn_test::run passes. The spaces
// before some line ends are part of the comparison, so an editor that trims them breaks the tests.
const std::string usage =
    "usage: (1) vorn [-v] \n"
    "       (2) vorn -o [-v] [-f string] \n"
    "\n"
    "  -o : for one shot mode\n"
    "  -v : to obtain the initial and final tableau (verbatim mode)\n"
    "  -f : input formula in one shot mode \n"
    "  -help  Display this list of options\n"
    "  --help  Display this list of options\n";

// The three formula errors are expected on standard output with status 0, unlike command line
// errors, which go to stderr with status 2.
const std::string lexing_error =
    "Error : a problem has occurred during lexing. Please check your formula.\n";
const std::string parsing_error =
    "Error : a problem has occurred during parsing. Please check your formula.\n";
const std::string unexpected_error =
    "Error : an unexpected error has occurred.\n";

// The report of "p /\ ~p" without listings, times masked.
const std::string contradiction_report = "End of construction phase<T>\n"
                                         "End of prestate elimination: <T>\n"
                                         "End of Elimination Phase: <T>\n"
                                         "nb_prestate pre-tableau: 1\n"
                                         "nb_state pre-tableau:1\n"
                                         "nb_prestate tableau: 0\n"
                                         "nb_state tableau:0\n"
                                         "\n"
                                         "*\n"
                                         "* The formula is unsatisfiable.\n"
                                         "*\n"
                                         "\n"
                                         "End of the procedure<T>\n";

// Returns the file's bytes as they are. A missing file records a failure without stopping the
// test, and the text is then empty. The result is compared with masked output, so a fixture must
// hold <T> where a time stood.
std::string read_fixture(const std::string& relative) {
  std::ifstream file(std::string(VORN_FIXTURES) + "/" + relative,
                     std::ios::binary);
  EXPECT_TRUE(file.good()) << "missing fixture " << relative;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One line of text ended by a line end, as the stderr diagnostics are.
bool is_one_line(const std::string& text) {
  // The last character is a line end and there is just one in the text, so it cannot also occur
  // earlier. The size test refuses a lone "\n", which would be a diagnostic without words.
  return text.size() > 1 && text.back() == '\n' &&
         std::count(text.begin(), text.end(), '\n') == 1;
}

// What one run leaves behind. The error text is kept raw, since the tests compare it exactly or
// only ask for its shape.
struct outcome {
  int status;
  std::string out; // times masked
  std::string err;
};

class Vorn_test : public ::testing::Test {
protected:
  // Runs the program as "vorn" followed by args, with the given input.
  static outcome run(const std::vector<std::string>& args,
                     const std::string& input = "") {
    // The pointers refer to the strings in args, which outlive the call and are not changed during
    // it. No null pointer ends the array; argc alone gives its length.
    std::vector<const char*> argv{"vorn"};
    for (const std::string& a : args)
      argv.push_back(a.c_str());
    // The whole dialogue is supplied beforehand, one reply to a line. Once it is used up, the
    // program meets the end of input, so a session that should close normally needs a final "3".
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    int status = driver::run(static_cast<int>(argv.size()), argv.data(), in,
                           out, err);
    // Times differ from run to run, so they are masked before any comparison with a constant or a
    // fixture.
    return {status, mask_times(out.str()), err.str()};
  }
};

// Labels a case in failure messages. The brackets keep empty arguments visible: {"-o", ""} gives
// "[-o] [] ".
std::string join_args(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args)
    text += "[" + a + "] ";
  return text;
}

// ---------------------------------------------------------------------------
// Command line

TEST_F(Vorn_test, CommandLineErrorsGiveOneLineAndUsageOnStderr) {
  struct Case {
    std::vector<std::string> args;
    std::string error_line;
  };
  // Options are not bundled, so "-ov" is one unknown option. A word with a leading dash is
  // reported as an option, any other stray word as a bad argument, the empty word included. "-f"
  // fails only when no word follows it.
  const std::vector<Case> cases{
      {{"-x"}, "vorn: unknown option `-x'.\n"},
      {{"-"}, "vorn: unknown option `-'.\n"},
      {{"--"}, "vorn: unknown option `--'.\n"},
      {{"-ov"}, "vorn: unknown option `-ov'.\n"},
      {{"-O"}, "vorn: unknown option `-O'.\n"},
      {{"-o", "-v", "-x", "p"}, "vorn: unknown option `-x'.\n"},
      {{"-f"}, "vorn: option `-f' needs an argument.\n"},
      {{"-o", "-v", "-f"}, "vorn: option `-f' needs an argument.\n"},
      {{"p"}, "vorn: Bad argument : p.\n"},
      {{"-o", "-v", "p"}, "vorn: Bad argument : p.\n"},
      {{"-o", "-f", "p", "q"}, "vorn: Bad argument : q.\n"},
      {{"-v", "o"}, "vorn: Bad argument : o.\n"},
      {{""}, "vorn: Bad argument : .\n"},
      {{"-o", ""}, "vorn: Bad argument : .\n"},
      // The first error decides; "-help" after it is never reached.
      {{"p", "-help"}, "vorn: Bad argument : p.\n"},
      {{"-x", "-help"}, "vorn: unknown option `-x'.\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join_args(c.args));
    // The "3" would close the menu if a bad command line were accepted, so such a mistake would
    // show up as wrong output and status.
    outcome r = run(c.args, "3\n");
    EXPECT_EQ(r.status, 2);
    // The arguments are checked before anything is printed: not even the banner appears.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.error_line + usage);
  }
}

TEST_F(Vorn_test, UsageNamesTheProgramAsInvoked) {
  // Calls the driver directly because the run helper fixes the program name. The name is expected
  // back whole, path included, in the error line and in both synopsis lines.
  const char* argv[] = {"/opt/bin/vorn-x", "-q"};
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_EQ(driver::run(2, argv, in, out, err), 2);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "/opt/bin/vorn-x: unknown option `-q'.\n"
                       "usage: (1) /opt/bin/vorn-x [-v] \n"
                       "       (2) /opt/bin/vorn-x -o [-v] [-f string] \n"
                       "\n"
                       "  -o : for one shot mode\n"
                       "  -v : to obtain the initial and final tableau "
                       "(verbatim mode)\n"
                       "  -f : input formula in one shot mode \n"
                       "  -help  Display this list of options\n"
                       "  --help  Display this list of options\n");
}

TEST_F(Vorn_test, HelpPrintsUsageOnStdoutAndEnds) {
  // Arguments are taken from left to right and the first help option ends the scan, so "p" or "-x"
  // after it is no error. In the last case "-f" has already taken "p" as its text when "--help" is
  // met.
  const std::vector<std::vector<std::string>> cases{
      {"-help"},
      {"--help"},
      {"-o", "-v", "-help"},
      {"-help", "p"},
      {"--help", "-x"},
      {"-f", "p", "--help"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(join_args(args));
    outcome r = run(args, "3\n");
    EXPECT_EQ(r.status, 0);
    // Help replaces the normal start, so no banner comes before the usage.
    EXPECT_EQ(r.out, usage);
    EXPECT_EQ(r.err, "");
  }
}

// Every command line that does not set one-shot mode starts the menu; the
// "-f" text is then never used.
TEST_F(Vorn_test, CommandLinesThatStartInteractiveMode) {
  // "p $ q" would be a lexing error if it were decided; the plain menu shows that it was not. In
  // the last case the second "-f" is the text of the first, so no argument is lacking.
  const std::vector<std::vector<std::string>> cases{
      {},
      {"-v"},
      {"-f", "p"},
      {"-f", "p $ q"},
      {"-f", "-o"}, // "-o" is the formula text, not the option
      {"-f", ""},
      {"-v", "-f", "-f"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(join_args(args));
    outcome r = run(args, "3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + menu + end_line);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Vorn_test, OneShotWithoutFormulaIsAParsingError) {
  // A missing formula and an empty one end alike: the command line is accepted, the banner is
  // printed, and the empty text then fails in parsing. Hence status 0 and no usage.
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"-o"}, {"-o", "-f", ""}, {"-v", "-o"}}) {
    SCOPED_TRACE(join_args(args));
    outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + parsing_error);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Vorn_test, OneShotVerboseRunOfP) {
  outcome r = run({"-o", "-v", "-f", "p"});
  EXPECT_EQ(r.status, 0);
  // One-shot output goes from the banner straight to the report, with no menu before it and no end
  // line after it.
  EXPECT_EQ(r.out, banner + read_fixture("expected/01.txt"));
  EXPECT_EQ(r.err, "");
}

TEST_F(Vorn_test, OneShotOptionsInAnyOrderAndTheLastFormulaWins) {
  // Without "-v" no listing follows the verdict block.
  const std::vector<std::vector<std::string>> cases{
      {"-o", "-f", "p /\\ ~p"},
      {"-f", "p /\\ ~p", "-o"},
      {"-o", "-f", "p", "-f", "p /\\ ~p"},
      {"-o", "-o", "-f", "p /\\ ~p"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(join_args(args));
    outcome r = run(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + contradiction_report);
    EXPECT_EQ(r.err, "");
  }
}

// ---------------------------------------------------------------------------
// Menu

TEST_F(Vorn_test, MenuRepliesOtherThanExactDigitsRedisplayTheMenu) {
  // The reply must match a whole line: spaces, a leading zero or a carriage return spoil it, and
  // "13" is not taken as "1" or "3".
  const std::vector<std::string> replies{
      "1 ", " 2", "03", "", "\r", "1\r", "2\r", "3\r", "3 ", "4", "0",
      "-1", "close", "13", "\t3"};
  for (const std::string& reply : replies) {
    SCOPED_TRACE("reply [" + reply + "]");
    // One bad reply, then a close: the menu must appear exactly twice, with no message about the
    // bad reply.
    outcome r = run({}, reply + "\n3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + menu + menu + end_line);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Vorn_test, TypedFormulaIsDecidedAndTheMenuComesBack) {
  outcome r = run({}, "1\np /\\ ~p\n3\n");
  EXPECT_EQ(r.status, 0);
  // The prompt ends its own line, so the report starts on a fresh one although the typed formula
  // is not echoed.
  EXPECT_EQ(r.out, banner + menu + "Enter a formula:  \n" +
                       contradiction_report + menu + end_line);
  EXPECT_EQ(r.err, "");
}

// ---------------------------------------------------------------------------
// Preselected formulas

TEST_F(Vorn_test, EveryWritingOf42RunsFormula42) {
  const std::string report = read_fixture("expected/42.txt");
  // All six are 42: 0x2a is 2*16 + 10, 0o52 is 5*8 + 2, and 0b101010 is 32 + 8 + 2. An underscore
  // between digits does not count.
  for (const std::string reply :
       {"42", "0x2a", "0o52", "0b101010", "4_2", "0b10_1010"}) {
    SCOPED_TRACE("reply [" + reply + "]");
    // "-v" is needed because the fixture holds the tableau listings too.
    outcome r = run({"-v"}, "2\n" + reply + "\n3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + menu + preselected_prompt + report + menu +
                         end_line);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(Vorn_test, PreselectedNumberInAnyBaseSelectsItsFormula) {
  struct Case {
    std::string reply;
    std::string report;
  };
  // Hexadecimal 13 is 1*16 + 3 = 19. Each reply must reach the formula of its value, not of its
  // digits.
  const std::vector<Case> cases{
      {"1", read_fixture("expected/01.txt")},
      {"0x13", read_fixture("expected/19.txt")},
      {"0o5", read_fixture("expected/05.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("reply [" + c.reply + "]");
    outcome r = run({"-v"}, "2\n" + c.reply + "\n3\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + menu + preselected_prompt + c.report + menu +
                         end_line);
  }
}

TEST_F(Vorn_test, BadPreselectedNumberEndsWithStatus2) {
  // 0 and 43 lie just outside the list of 42. Signs, blanks, a carriage return, prefixes without
  // digits and digits too large for their base are refused as well.
  const std::vector<std::string> replies{
      "0", "43", "-1", "-42", "abc", " 42", "42 ", "", "4 2", "42\r",
      "0x", "0x2g", "0o8", "0b2", "+", "1.0", "x42",
      // 2^64 + 42 and 2^64 + 1 must not wrap round to a formula number
      "18446744073709551658", "0x1000000000000002a", "18446744073709551617"};
  for (const std::string& reply : replies) {
    SCOPED_TRACE("reply [" + reply + "]");
    // Unlike a bad menu reply, a bad number is not asked for again: the "3" after it must have no
    // effect.
    outcome r = run({}, "2\n" + reply + "\n3\n");
    EXPECT_EQ(r.status, 2);
    // Nothing after the prompt: no run, no menu, no "--- END ---".
    EXPECT_EQ(r.out, banner + menu + preselected_prompt);
    EXPECT_TRUE(is_one_line(r.err)) << r.err;
  }
}

// ---------------------------------------------------------------------------
// End of input and failures

TEST_F(Vorn_test, EndOfInputAtEachPromptEndsWithStatus2) {
  struct Case {
    std::string what;
    std::string input;
    std::string out;
  };
  // Each input stops just before the reply that the named prompt waits for, so the expected output
  // ends with that prompt. In the fourth case the empty line is itself a reply, which redisplays
  // the menu once before the input runs out.
  const std::vector<Case> cases{
      {"menu", "", banner + menu},
      {"formula text", "1\n", banner + menu + "Enter a formula:  \n"},
      {"formula number", "2\n", banner + menu + preselected_prompt},
      {"menu after a redisplay", "\n", banner + menu + menu},
      {"menu after a run", "1\np /\\ ~p\n",
       banner + menu + "Enter a formula:  \n" + contradiction_report + menu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    outcome r = run({}, c.input);
    // Running out of input is an error, while closing with "3" gives status 0.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, c.out);
    EXPECT_TRUE(is_one_line(r.err)) << r.err;
  }
}

// A formula that fails ends the whole program with status 0 and one message,
// also in interactive mode: no report, no menu, no "--- END ---".
TEST_F(Vorn_test, FailingFormulaEndsTheProgram) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // What the interactive cases print between the banner and the error message.
  const std::string typed = menu + "Enter a formula:  \n";
  // In "p q $" the parser fails at q before the "$" is reached, so the error is one of parsing.
  // The agent 4611686018427387904 is 2^62, one more than the largest accepted. A carriage return
  // stays in the typed line and fails in lexing, while a blank line fails in parsing.
  const std::vector<Case> cases{
      {{"-o", "-f", "p $ q"}, "", lexing_error},
      {{"-o", "-f", "T"}, "", lexing_error},
      {{"-o", "-f", "p\r"}, "", lexing_error},
      {{"-o", "-f", "-help"}, "", lexing_error}, // the word after "-f"
      {{"-o", "-f", "p q $"}, "", parsing_error},
      {{"-o", "-f", "p;"}, "", parsing_error},
      {{"-o", "-f", "<<1>>Xp U q"}, "", parsing_error},
      {{"-o", "-v", "-f", "<<4611686018427387904>>Xp"}, "", unexpected_error},
      {{}, "1\np $ q\n3\n", typed + lexing_error},
      {{}, "1\n  \n3\n", typed + parsing_error},
      {{}, "1\np \\/ q\r\n3\n", typed + lexing_error},
      {{"-v"}, "1\n<<99999999999999999999>>Xp\n3\n", typed + unexpected_error},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(join_args(c.args) + "input [" + c.input + "]");
    // The interactive inputs still hold a "3"; if the program went on after the failure, another
    // menu and the end line would be printed.
    outcome r = run(c.args, c.input);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, banner + c.message);
    EXPECT_EQ(r.err, "");
  }
}

// ---------------------------------------------------------------------------
// The reset between formulas

// After a report the store is empty and the names start again, so a second
// formula of the session lists exactly what it lists when decided alone.
TEST_F(Vorn_test, SecondFormulaOfASessionStartsAgainAtP1AndS1) {
  // Decides "p \/ q", then "p", then preselected formula 3, which is "p \/ q" again. The first "3"
  // is that formula's number, the second closes the menu. Vertices or names left over from an
  // earlier run would alter a later listing, and the first and third reports must match the same
  // fixture.
  outcome r = run({"-v"}, "1\np \\/ q\n1\np\n2\n3\n3\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, banner + menu + "Enter a formula:  \n" +
                       read_fixture("expected/03.txt") + menu +
                       "Enter a formula:  \n" +
                       read_fixture("expected/01.txt") + menu +
                       preselected_prompt + read_fixture("expected/03.txt") +
                       menu + end_line);
  EXPECT_EQ(r.err, "");
}

} // namespace

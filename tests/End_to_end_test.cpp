// The built program, run as a user runs it: command-line words, standard
// input from a file, standard output and standard error captured, exit
// status checked. Whole transcripts are compared with every elapsed time
// replaced by "<T>".

#include "Test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

using namespace vorn::test_support;

namespace fs = std::filesystem;

const fs::path fixtures = VORN_FIXTURES;

struct transcript {
  int status = -1;
  std::string out; // times masked
  std::string err;
};

// Runs the program, invoked as "vorn", with standard input read from
// stdin_file (an empty path means /dev/null).
transcript run_program(const std::vector<std::string>& args,
                       const fs::path& stdin_file) {
  transcript t;
  std::string dir_template =
      (fs::temp_directory_path() / "vorn_e2e_XXXXXX").string();
  if (mkdtemp(dir_template.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed";
    return t;
  }
  const fs::path dir = dir_template;
  const std::string in_path =
      stdin_file.empty() ? std::string("/dev/null") : stdin_file.string();
  process_output run = run_process(VORN_BINARY, "vorn", args, in_path, dir);
  t.status = run.status;
  t.out = mask_times(run.out);
  t.err = run.err;
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return t;
}

std::string describe(const std::vector<std::string>& args) {
  std::string text = "vorn";
  for (const std::string& a : args)
    text += " '" + a + "'";
  return text;
}

// ---------------------------------------------------------------------------
// Transcripts written by hand under fixtures/e2e: NAME.out is the expected
// standard output, NAME.in (when the case reads input) the standard input,
// NAME.err (when stderr is exact) the expected standard error.

enum class stderr_is { empty, exact, one_line };

struct Case {
  std::string name;
  std::vector<std::string> args;
  bool reads_input;
  int status;
  stderr_is err;
};

// Names the case in test messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Transcript_test : public ::testing::TestWithParam<Case> {};

TEST_P(Transcript_test, MatchesTheWrittenTranscript) {
  const Case& c = GetParam();
  SCOPED_TRACE(describe(c.args));
  const fs::path base = fixtures / "e2e";
  transcript t = run_program(
      c.args, c.reads_input ? base / (c.name + ".in") : fs::path());
  EXPECT_EQ(t.status, c.status);
  EXPECT_EQ(t.out, read_file(base / (c.name + ".out")));
  switch (c.err) {
  case stderr_is::empty:
    EXPECT_EQ(t.err, "");
    break;
  case stderr_is::exact:
    EXPECT_EQ(t.err, read_file(base / (c.name + ".err")));
    break;
  case stderr_is::one_line:
    // The wording is ours; it must be one diagnostic line.
    EXPECT_GT(t.err.size(), 1u);
    EXPECT_EQ(std::count(t.err.begin(), t.err.end(), '\n'), 1) << t.err;
    EXPECT_EQ(t.err.back(), '\n');
    break;
  }
}

const std::vector<Case> transcript_cases{
    // Reports.
    {"p_verbose", {"-o", "-v", "-f", "p"}, false, 0, stderr_is::empty},
    {"contradiction", {"-o", "-f", "p /\\ ~p"}, false, 0, stderr_is::empty},
    {"eleven_states",
     {"-v", "-f", "a \\/ b ; c \\/ d ; e \\/ f ; <<>>X(g \\/ h)", "-o"},
     false,
     0,
     stderr_is::empty},
    // A whole interactive session.
    {"session", {"-v"}, true, 0, stderr_is::empty},
    // Command line.
    {"unknown_option", {"-x"}, false, 2, stderr_is::exact},
    {"bad_argument", {"-o", "-v", "-f", "p", "q"}, false, 2, stderr_is::exact},
    {"missing_formula", {"-o", "-f"}, false, 2, stderr_is::exact},
    {"help", {"-v", "--help", "x"}, false, 0, stderr_is::empty},
    // Failures of a formula.
    {"lexing", {"-o", "-f", "p $ q"}, false, 0, stderr_is::empty},
    {"parsing", {}, true, 0, stderr_is::empty},
    {"no_formula", {"-o"}, false, 0, stderr_is::empty},
    {"agent_out_of_range",
     {"-o", "-f", "<<4611686018427387904>>Xp"},
     false,
     0,
     stderr_is::empty},
    // Input that ends the session early.
    {"end_of_input", {}, true, 2, stderr_is::one_line},
    {"bad_number", {}, true, 2, stderr_is::one_line},
};

INSTANTIATE_TEST_SUITE_P(Vorn, Transcript_test,
                         ::testing::ValuesIn(transcript_cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return info.param.name;
                         });

// ---------------------------------------------------------------------------
// The 42 preselected formulas, each decided with "-o -v": the output after
// the banner and its empty line is fixtures/expected/NN.txt.

const std::array<const char*, 42> preselected{
    R"(p)",
    R"(p /\ q)",
    R"(p \/ q)",
    R"(p -> q)",
    R"(<<1>>Xp)",
    R"(<<1>>Fp)",
    R"(<<1>>Gp)",
    R"(<<1>>p U q)",
    R"(~<<1>>pUq)",
    R"(~<<1>>Fp)",
    R"(<<1,2>>p U q /\ <<1,2>>Xr)",
    R"(<<1,2>>p U q /\ <<3,4>>Xr)",
    R"(<<1,2>>p U q /\ <<2,3>>Xr)",
    R"(<<2,1>>p U q /\ <<3,2>>Xr)",
    R"(<<>>p U q /\ <<1,2>>Xr)",
    R"(~<<1,2>>Xp /\ <<1>>Gp)",
    R"(~<<1,2>>Xp /\ <<1,2,3>>Gp)",
    R"(~p \/ <<1>>Fp)",
    R"(p /\ ~p)",
    R"((p/\q) /\ <<1>>G~(p /\ q))",
    R"(<<1>>Gp /\ ~<<2>>F<<1>>Gp)",
    R"(<<1>>Xp /\ ~<<1>>Xp)",
    R"(<<1>>p U q \/ ~<<1>>Gq)",
    R"(<<1,2>>p U (~<<1>>G p))",
    R"(<<1>>(~<<1,2>>Gp) U q)",
    R"(<<>>G<<>>p U q)",
    R"(~<<1>>Gp /\ <<1,2>>Xp /\ ~<<2>>X~p)",
    R"(<<1>>X p /\ <<2>>Xq /\ <<1,2>>Xr /\ ~<<1>>Xr /\ ~<<3>>Xq)",
    R"(~<<1>>Xr /\ ~<<3>>Xq /\ <<1>>Xp /\ <<2>>Xq /\ <<1,2>>Xr)",
    R"(~<<1>>Xr /\ <<1>>Xp /\ <<2>>Xq /\ ~<<3>>Xq /\ <<1,2>>Xr)",
    R"(<<1,2,3>>G<<2,3,4>>G(p/\q))",
    R"(<<1,2,3>>G<<2,3>>G(p/\q) /\ <<4>>X~p)",
    R"(~~<<1>>pUq)",
    R"(~(<<1>>Gp \/ <<1>>G~p))",
    R"(~(<<1>>Gp /\ <<1>>G~p))",
    R"(~<<1>>pU~<<2>>qUr)",
    R"(<<1>>G~q /\<<2>>pUq)",
    R"(<<1>>Gp /\ ~<<1,2>>Gp)",
    R"(~<<1>>Xp /\<<2>>X~p)",
    R"(<<1>>Xp /\ <<2>>X~p)",
    R"(<<1>>pUq /\ <<2>>q U r /\ <<2>>G~r)",
    R"(<<1>>pUq /\ <<2>>q U r /\ <<1>>G~r)",
};

class Preselected_test : public ::testing::TestWithParam<int> {};

TEST_P(Preselected_test, OneShotVerboseOutputIsTheExpectedOne) {
  const int number = GetParam();
  const std::string text = preselected[static_cast<std::size_t>(number - 1)];
  SCOPED_TRACE(text);
  char file_name[16];
  std::snprintf(file_name, sizeof file_name, "%02d.txt", number);

  transcript t = run_program({"-o", "-v", "-f", text}, fs::path());
  EXPECT_EQ(t.status, 0);
  EXPECT_EQ(t.err, "");
  // Drop the five banner lines and the empty line after them.
  std::size_t body = 0;
  for (int line = 0; line < 6; ++line) {
    body = t.out.find('\n', body);
    ASSERT_NE(body, std::string::npos) << t.out;
    ++body;
  }
  const std::string head = t.out.substr(0, body);
  EXPECT_EQ(head.size(), 5 * 56 + 1) << head; // 5 lines of 55, then "\n"
  EXPECT_EQ(head.substr(head.size() - 2), "\n\n");
  EXPECT_EQ(t.out.substr(body),
            read_file(fixtures / "expected" / file_name));
}

INSTANTIATE_TEST_SUITE_P(Vorn, Preselected_test, ::testing::Range(1, 43),
                         [](const ::testing::TestParamInfo<int>& info) {
                           char name[16];
                           std::snprintf(name, sizeof name, "Formula%02d",
                                         info.param);
                           return std::string(name);
                         });

} // namespace

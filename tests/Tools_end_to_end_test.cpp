// vorn-check, vorn-gen and vorn-mc run as a user runs them: files, pipes, timeouts,
// bad input, JSON and CSV read back by Python's parsers, pictures rendered
// by Graphviz's dot.

#include "Test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

// Each test starts the real programs as child processes and judges them by exit status, standard
// output and standard error. The fixture gives the test a temporary folder, and its run method
// puts the input text in a file there and hands over to run_process, which captures both outputs
// as strings. lines_of and text_verdict then cut the output into records and verdicts, while JSON
// and CSV go through short Python scripts whose assertions end in a nonzero status. Runs within a
// test share the folder's input and capture files, so they must follow one another. The terminal
// test spawns its child itself, because run_process sends standard error to a file.
extern char** environ;

namespace {

using namespace vorn::test_support;
namespace fs = std::filesystem;

// These paths come from macros that must be defined when the test is compiled and expand to
// something a string can be built from. The checker's must be a real path and not a bare name,
// because the terminal test starts it with posix_spawn, which does not search PATH.
const fs::path fixtures = VORN_FIXTURES;
const fs::path source_dir = VORN_SOURCE_DIR;
const std::string check_binary = VORN_CHECK_BINARY;
const std::string gen_binary = VORN_GEN_BINARY;
const std::string mc_binary = VORN_MC_BINARY;

using run_result = process_output;

// Starts vorn-check with `words` for its arguments (the first its name),
// its descriptors arranged by `actions`: its process id, or -1.
pid_t spawn_check(std::vector<std::string> words,
                  const posix_spawn_file_actions_t& actions) {
  std::vector<char*> argv;
  for (auto& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, check_binary.c_str(), &actions, nullptr, argv.data(),
                  environ) != 0)
    return -1;
  return pid;
}

// A fresh folder for one test, removed at its end.
class Tools_end_to_end : public ::testing::Test {
protected:
  // Runs before the test body. When the folder cannot be made, the fatal assertion leaves dir
  // empty and GoogleTest skips the body, though it still calls TearDown.
  void SetUp() override {
    std::string t = (fs::temp_directory_path() / "vorn_tools_XXXXXX").string();
    // mkdtemp replaces the six X in place and creates the folder, so it needs the writable buffer
    // of t. Only after it succeeds does t hold the real name.
    ASSERT_NE(mkdtemp(t.data()), nullptr);
    dir = t;
  }
  void TearDown() override {
    // The overload with an error code does not throw, so a folder that cannot be removed does not
    // turn a passed test into a failed one.
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }

  // Creates or overwrites a file in the test's folder and returns its full path, which the tests
  // use both as an argument and as the source name they expect in the records.
  std::string write(const std::string& name, const std::string& text) {
    std::string path = (dir / name).string();
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before a child process opens the path.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // Runs program with args; standard input is stdin_text.
  run_result run(const std::string& program,
                 const std::vector<std::string>& args,
                 const std::string& stdin_text = "") {
    // The input file is written before the child starts, even when the text is empty, so a program
    // that reads standard input meets an end of file and does not wait for the terminal. The next
    // run overwrites this file and the captured outputs; earlier results survive because they are
    // held as strings.
    return run_process(program, program, args, write(".stdin", stdin_text),
                       dir);
  }

  // The command reaches the shell as one word and is split there, so callers put paths and
  // formulas in single quotes, and none of these may hold a single quote itself. For a pipeline
  // the status is that of its last program: in "gen | check" a failure of the generator does not
  // show in it.
  run_result shell(const std::string& command) {
    return run("/bin/sh", {"-c", command});
  }

  // Runs a Python script on a file; the script prints its findings.
  run_result python(const std::string& script, const std::string& file) {
    // After -c, Python puts the remaining arguments in sys.argv from index 1, so the script finds
    // the file as sys.argv[1]. A failed assert in the script gives a nonzero status and a
    // traceback on standard error, which the callers print.
    return run("python3", {"-c", script, file});
  }

  // Empty until SetUp has run. TearDown removes it with all its contents, so a test need not clean
  // up the pictures, models or problems it has had written below it.
  fs::path dir;
};

// Splits at "\n" only. A final newline adds no empty line, so "a\nb\n" and "a\nb" both give two
// lines, and an empty text gives none. A "\r" stays at the end of its line, which the CSV tests
// have to allow for.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// The verdict field of a text record: after "SOURCE:LINE: ", up to two
// blanks.
std::string text_verdict(const std::string& record) {
  // The first ": " must be the one after the line number, so the source name may not contain that
  // pair. In "f:4: error: a problem" it is found at 3 and the verdict starts at 5, which keeps the
  // later ": " inside the verdict.
  std::size_t a = record.find(": ");
  // Two blanks end the field because a verdict can hold single blanks, as the error messages do.
  // When there are none, b is npos and the oversized count makes substr take the rest of the
  // record.
  std::size_t b = record.find("  ", a + 2);
  return record.substr(a + 2, b - a - 2);
}

// vorn-check reads the extended language, whose messages say what was
// expected where.
const char* const parse_message =
    "error: expected a formula after 'X' at column 7";

TEST_F(Tools_end_to_end, ParseErrorInTheMiddleOfAFileDoesNotStopTheBatch) {
  const std::string file = write("batch.txt", "# three formulas\n"
                                              "<<1>>Xp /\\ ~<<1>>Xq\n"
                                              "\n"
                                              "<<1>>X\n"
                                              "p /\\ ~p\n");
  run_result r = run(check_binary, {"-F", file});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  auto lines = lines_of(r.out);
  // A fatal assertion, because the checks below index the vector: with fewer lines they would read
  // past its end. The same guard stands before the indexed checks of the other tests.
  ASSERT_EQ(lines.size(), 3u) << r.out;
  // rfind with start position 0 can match at the very beginning only, so a result of 0 means
  // "starts with". The prefix stops at "seconds " because the times after it differ from run to
  // run.
  EXPECT_EQ(lines[0].rfind(file + ":2: satisfiable  pre-tableau 4+4  "
                                  "tableau 0+4  seconds ",
                           0),
            0u)
      << lines[0];
  // The formula has 19 characters and the separator before it 2, hence the last 21 of the record.
  // The doubled backslash in the source is a single character in the text.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 21), "  <<1>>Xp /\\ ~<<1>>Xq");
  // This record can be compared whole: a formula that does not parse has no counts or times, just
  // the message and its own text.
  EXPECT_EQ(lines[1], file + ":4: " + parse_message + "  <<1>>X");
  EXPECT_EQ(text_verdict(lines[2]), "unsatisfiable");
  EXPECT_EQ(lines[2].rfind(file + ":5:", 0), 0u);

  // All decided: status 0.
  run_result fine = run(check_binary, {"-f", "p", "-f", "<<1>>Gp"});
  EXPECT_EQ(fine.status, 0) << fine.out << fine.err;
  EXPECT_EQ(lines_of(fine.out).size(), 2u);
}

// The fast engine on a batch: the same verdicts as the exact engine, its
// own figures, and JSON that Python reads with the four counts null.
TEST_F(Tools_end_to_end, FastEngineGivesTheExactVerdictsWithItsFigures) {
  // The second formula is unsatisfiable because agent 1 could force p and agent 2 could force ~p
  // in the same next state. In the third, <<>>G ~p rules p out on all paths, so agent 1 cannot
  // bring it about.
  const std::string file = write("batch.txt", "<<1>>Xp /\\ ~<<1>>Xq\n"
                                              "<<1>>Xp /\\ <<2>>X~p\n"
                                              "<<1>>F p /\\ <<>>G ~p\n"
                                              "<<1>>X\n");
  run_result exact = run(check_binary, {"-F", file});
  run_result fast = run(check_binary, {"--engine=fast", "-F", file});
  EXPECT_EQ(fast.status, 1); // the last line does not parse
  EXPECT_EQ(fast.err, "");
  auto exact_lines = lines_of(exact.out), fast_lines = lines_of(fast.out);
  ASSERT_EQ(fast_lines.size(), 4u) << fast.out;
  ASSERT_EQ(exact_lines.size(), 4u) << exact.out;
  // The comparison includes the line that does not parse, so both engines must also word that
  // error alike.
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(text_verdict(fast_lines[i]), text_verdict(exact_lines[i]));
  EXPECT_EQ(text_verdict(fast_lines[0]), "satisfiable");
  EXPECT_NE(fast_lines[0].find("  seconds "), std::string::npos);
  EXPECT_NE(fast_lines[0].find(" sat_calls "), std::string::npos);
  // The search runs over the whole record, so it would also find "pre-tableau", and a source path
  // containing the word would fail the test.
  EXPECT_EQ(fast_lines[0].find("tableau"), std::string::npos);

  // The redirection puts the records into a file for Python to open, so json.out stays empty. The
  // checker is the only command here, which makes json.status its own exit status.
  run_result json = shell("'" + check_binary +
                          "' --engine=fast --format=json -F '" + file +
                          "' > '" + (dir / "out.json").string() + "'");
  EXPECT_EQ(json.status, 1);
  // The assertions tie the fields to the verdict: sat_calls is a number exactly when the formula
  // was decided, while seconds may be null but not negative. The script prints the verdicts, which
  // are then compared in order.
  const char* script = R"(
import json, sys
for text in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(text)
    assert r["tableau_states"] is None and r["pretableau_states"] is None, r
    decided = r["verdict"] in ("satisfiable", "unsatisfiable")
    assert (r["sat_calls"] is not None) == decided, r
    assert r["seconds"] is None or r["seconds"] >= 0, r
    print(r["verdict"])
)";
  run_result parsed = python(script, (dir / "out.json").string());
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  EXPECT_EQ(lines_of(parsed.out),
            (std::vector<std::string>{"satisfiable", "unsatisfiable",
                                      "unsatisfiable", parse_message}));
}

// vorn-gen piped into vorn-check, two at a time; every JSON line is read
// back by Python's json module and the records come in input order.
TEST_F(Tools_end_to_end, JsonFromAPipeReadBackByPython) {
  // The generator runs once alone to learn the formulas and again inside the pipe. The comparison
  // below therefore relies on it giving the same text for the same arguments.
  run_result formulas = run(gen_binary, {"random", "1..30", "0..2", "3", "3"});
  ASSERT_EQ(formulas.status, 0) << formulas.err;
  // This list is not given to the checker. It is the expected sequence of formulas, with the -f
  // formula appended because that one is read after the piped ones.
  const std::string list = write("formulas.txt", formulas.out + "<<1>>X\n");
  // "-F -" takes the formulas from the pipe. With two jobs a later formula may finish first, so
  // the order of the records is a real property to check and does not follow by itself.
  run_result r = shell("'" + gen_binary + "' random 1..30 0..2 3 3 | '" +
                       check_binary +
                       "' -F - -f '<<1>>X' --format=json --jobs=2 > '" +
                       (dir / "out.json").string() + "'");
  EXPECT_EQ(r.status, 1); // the last formula does not parse
  EXPECT_EQ(r.err, "");
  // json.loads keeps the order of the fields, so comparing list(r) with keys checks their order as
  // well as their names. The seven figures from index 4 on are all numbers for a decided formula
  // and all null for any other.
  const char* script = R"(
import json, sys
keys = ["source", "line", "formula", "verdict", "pretableau_prestates",
        "pretableau_states", "tableau_prestates", "tableau_states",
        "construction_seconds", "prestate_elimination_seconds",
        "state_elimination_seconds"]
for text in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(text)
    assert list(r) == keys, list(r)
    decided = r["verdict"] in ("satisfiable", "unsatisfiable")
    for k in keys[4:]:
        assert (r[k] is not None) == decided, (k, r)
        assert r[k] is None or r[k] >= 0, (k, r)
    print(r["source"], r["line"], r["verdict"], r["formula"], sep="|")
)";
  run_result parsed = python(script, (dir / "out.json").string());
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  auto records = lines_of(parsed.out);
  auto expected = lines_of(read_file(list));
  ASSERT_EQ(records.size(), expected.size());
  // The last record belongs to -f and is checked after the loop. Writing i + 1 on the left avoids
  // subtracting from an unsigned size, which would wrap around at zero.
  for (std::size_t i = 0; i + 1 < records.size(); ++i) {
    // The generator writes one formula per line here, without comment lines, so record i must
    // carry line i + 1 and the source name "-".
    std::string want = "-|" + std::to_string(i + 1) + "|";
    EXPECT_EQ(records[i].rfind(want, 0), 0u) << records[i];
    // The formula is printed last, so everything after the final bar is the formula. This holds as
    // long as the formulas themselves contain no bar.
    EXPECT_EQ(records[i].substr(records[i].rfind('|') + 1), expected[i]);
    EXPECT_EQ(records[i].find("error"), std::string::npos) << records[i];
  }
  // A formula given with -f has "-f" as its source, and its number is 1 although thirty or more
  // piped records may precede it: the count starts anew for it.
  EXPECT_EQ(records.back(), std::string("-f|1|") + parse_message + "|<<1>>X");
}

// Formulas with commas, quotes and bytes that are not UTF-8: Python's csv
// and json modules read back exactly what was written.
TEST_F(Tools_end_to_end, CsvAndJsonKeepAwkwardFormulas) {
  // The bytes C3 A9 form one valid UTF-8 character, while FF cannot occur in UTF-8 at all. The
  // last entry is plain and satisfiable, so the batch also holds a record with a real verdict.
  const std::vector<std::string> awkward{"p, \"q\"", "caf\xC3\xA9", "p\xFF",
                                         "p\\/q"};
  std::vector<std::string> args;
  for (const auto& f : awkward) {
    args.push_back("-f");
    args.push_back(f);
  }
  // The format goes in last so that the JSON run further down can swap it through args.back() and
  // keep the same formulas.
  args.push_back("--format=csv");
  run_result csv = run(check_binary, args);
  EXPECT_EQ(csv.status, 1);
  const std::string csv_file = write("out.csv", csv.out);
  // newline="" leaves the line ends to the csv module. surrogateescape turns an undecodable byte
  // into a lone surrogate and back on encoding, so the FF byte survives the round trip. Printing
  // the formula in hex keeps commas, quotes and bars out of the output that is split below.
  run_result rows = python(R"(
import csv, sys
with open(sys.argv[1], newline="", encoding="utf-8", errors="surrogateescape") as f:
    rows = list(csv.reader(f))
assert len(rows[0]) == 11 and rows[0][0] == "source", rows[0]
for row in rows[1:]:
    assert len(row) == 11, row
    print(row[2].encode("utf-8", "surrogateescape").hex(), row[3], sep="|")
)",
                           csv_file);
  ASSERT_EQ(rows.status, 0) << rows.err;
  auto lines = lines_of(rows.out);
  ASSERT_EQ(lines.size(), awkward.size());
  // The loop variable is unsigned because a negative char would be widened to a negative int and
  // printed as ffffffff. The buffer holds two digits and the closing zero, so "p\xFF" gives
  // "70ff".
  auto hex = [](const std::string& s) {
    std::string h;
    char buf[3];
    for (unsigned char c : s) {
      std::snprintf(buf, sizeof buf, "%02x", c);
      h += buf;
    }
    return h;
  };
  for (std::size_t i = 0; i < awkward.size(); ++i)
    EXPECT_EQ(lines[i].substr(0, lines[i].find('|')), hex(awkward[i]));
  EXPECT_EQ(lines[3].substr(lines[3].find('|') + 1), "satisfiable");

  args.back() = "--format=json";
  run_result json = run(check_binary, args);
  // Both the file and the encoding are handled strictly here, in contrast to the CSV script.
  // Output that is not valid UTF-8, or a lone surrogate in a formula, makes Python fail and the
  // status check report it.
  run_result back = python(R"(
import json, sys
for text in open(sys.argv[1], encoding="utf-8"):
    print(json.loads(text)["formula"].encode("utf-8").hex())
)",
                           write("out.json", json.out));
  ASSERT_EQ(back.status, 0) << back.err;
  // The byte that is not UTF-8 comes back as U+FFFD.
  EXPECT_EQ(lines_of(back.out),
            (std::vector<std::string>{hex(awkward[0]), hex(awkward[1]),
                                      hex("p\xEF\xBF\xBD"), hex(awkward[3])}));
}

// next_fan(7,7) takes seconds: stopped at one second, and the batch goes on.
TEST_F(Tools_end_to_end, RunawayFormulaIsStoppedAtItsTimeout) {
  run_result fan = run(gen_binary, {"next_fan", "7", "7"});
  ASSERT_EQ(fan.status, 0);
  const std::string file = write("slow.txt", fan.out + "<<1>>Fp\n");
  run_result r = run(check_binary, {"--timeout=1", "-F", file, "--jobs=2"});
  EXPECT_EQ(r.status, 1);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  // A timeout record has no counts or times: the formula follows the verdict directly, after two
  // blanks. lines_of removes the newline that fan.out still has.
  EXPECT_EQ(lines[0], file + ":1: timeout  " + lines_of(fan.out)[0]);
  EXPECT_EQ(text_verdict(lines[1]), "satisfiable");
}

#if defined(__SANITIZE_ADDRESS__)
// The compiler defines the macro when the test itself is built with the address sanitizer. The
// constant thus describes the test's build and stands for the checker's too, so the two have to be
// built alike.
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif

// A formula that needs more memory than allowed ends with a record of its
// own, "memory", and the batch goes on.
TEST_F(Tools_end_to_end, MemoryExhaustionEndsOnlyItsFormula) {
  if (address_sanitizer)
    GTEST_SKIP() << "the address sanitizer's shadow memory exceeds any "
                    "address-space limit";
  run_result fan = run(gen_binary, {"next_fan", "7", "7"});
  const std::string file = write("hungry.txt", fan.out + "p\n");
  run_result r = run(check_binary, {"--memory=200", "-F", file});
  EXPECT_EQ(r.status, 1);
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(text_verdict(lines[0]), "memory");
  EXPECT_EQ(text_verdict(lines[1]), "satisfiable");
}

// A requirement list in which two requirements clash: --core names them by
// their columns, which cut -c reads back, in every format and with either
// engine for the verdict.
TEST_F(Tools_end_to_end, CoreNamesTheClashingRequirementsByColumn) {
  // The first requirement lets agent 1 keep dooropen false for ever, the fourth lets agent 2 make
  // it true in the next state, so they cannot both hold. The columns count from 1: 16 characters
  // give 1-16, and the requirements and " ; " separators between them fill 17 to 64, so the fourth
  // takes 65-79.
  const std::string requirements =
      "<<1>>G ~dooropen ; <<1,2>>F served ; <<>>G (served -> logged) ; "
      "<<2>>X dooropen ; <<1>>G (alarm -> <<1>>X ~alarm)";
  // The second line repeats two requirements that do not clash. Its records show what is printed
  // when there is no core to name.
  const std::string file = write("requirements.txt",
                                 requirements + "\n" +
                                     "<<1>>G ~dooropen ; <<1,2>>F served\n");
  for (const char* engine : {"--engine=exact", "--engine=fast"}) {
    SCOPED_TRACE(engine);
    run_result r = run(check_binary, {"--core", engine, "-F", file});
    EXPECT_EQ(r.status, 0) << r.err;
    auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    EXPECT_EQ(text_verdict(lines[0]), "unsatisfiable");
    // The expected text ends at "in " because the search time follows.
    EXPECT_NE(lines[0].find("  core 1-16 \"<<1>>G ~dooropen\", 65-79 \"<<2>>X "
                            "dooropen\" in "),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(text_verdict(lines[1]), "satisfiable");
    EXPECT_EQ(lines[1].find("core"), std::string::npos) << lines[1];
  }
  run_result csv = run(check_binary, {"--core", "--format=csv", "-F", file});
  auto rows = lines_of(csv.out);
  ASSERT_EQ(rows.size(), 3u) << csv.out;
  // The rows end in "\r\n" and lines_of leaves the "\r", so the two column names with their commas
  // make 18 characters and the "\r" the 19th.
  EXPECT_EQ(rows[0].substr(rows[0].size() - 19), ",core,core_seconds\r");
  // Within the CSV field the ranges are separated by a blank, not a comma, so the core stays one
  // field without quotes.
  EXPECT_NE(rows[1].find(",1-16 65-79,"), std::string::npos) << rows[1];
  // Without a core the last two fields are empty: one comma before each, then the "\r".
  EXPECT_EQ(rows[2].substr(rows[2].size() - 3), ",,\r") << rows[2];
  // The ranges are those of the CSV field with a comma in place of the blank. cut prints the
  // chosen columns with nothing between them, so the two requirements come out joined.
  run_result cut = run("cut", {"-c", "1-16,65-79"}, requirements + "\n");
  EXPECT_EQ(cut.out, "<<1>>G ~dooropen<<2>>X dooropen\n");
}

// --explain: the removed vertices in order, as many as the pre-tableau's
// vertices that the tableau lacks, read back by Python from JSON; one line
// each in text; in the pictures of the pre-tableau, grey with their rule.
TEST_F(Tools_end_to_end, ExplainTellsWhichRuleRemovedEachVertex) {
  const std::string unsatisfiable = "<<1>>F p /\\ <<>>G ~p";
  const fs::path pictures = dir / "pictures";
  // The single quotes keep the shell from taking "<<" as a redirection and the backslash as an
  // escape. The second formula is satisfiable and shows the case in which no state is removed.
  run_result r =
      shell("'" + check_binary + "' --explain --format=json --dot='" +
            pictures.string() + "' -f '" + unsatisfiable +
            "' -f 'p \\/ q' > '" + (dir / "out.json").string() + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  // All prestates go, and so do the states missing from the tableau, which gives the expected
  // length. The printed triples keep the order of removal.
  const char* script = R"(
import json, sys
for text in open(sys.argv[1], encoding="utf-8"):
    r = json.loads(text)
    removed = r["eliminated"]
    assert len(removed) == (r["pretableau_prestates"] + r["pretableau_states"]
                            - r["tableau_states"]), r
    for e in removed:
        assert sorted(e) == ["phase", "reason", "round", "rule", "vertex"], e
        assert e["reason"].startswith(e["vertex"]), e
    print(" ".join(e["vertex"] + ":" + e["rule"] + ":" + str(e["round"])
                   for e in removed))
)";
  run_result parsed = python(script, (dir / "out.json").string());
  ASSERT_EQ(parsed.status, 0) << parsed.err;
  // Comparing the whole text fixes the order too. For the first formula the three prestates go
  // first, then S2 and S4 fall to E2 in round 1, and S3 and S1 to E3 in round 2. The second
  // formula loses just its two prestates.
  EXPECT_EQ(parsed.out,
            "P0:prestate:1 P1:prestate:1 P2:prestate:1 S2:E2:1 S4:E2:1 "
            "S3:E3:2 S1:E3:2\n"
            "P0:prestate:1 P1:prestate:1\n");

  // Picture files are named after the formula's place in the batch, so "1-" is the unsatisfiable
  // formula. Its tableau picture, checked next, may not mention removed vertices.
  const std::string pretableau =
      read_file((pictures / "1-pretableau.dot").string());
  EXPECT_NE(pretableau.find("S3 removed by E3, round 2"), std::string::npos);
  EXPECT_EQ(read_file((pictures / "1-tableau.dot").string()).find("removed"),
            std::string::npos);
  run_result dot =
      run("dot", {"-Tsvg", (pictures / "1-pretableau.dot").string()});
  EXPECT_EQ(dot.status, 0) << dot.err;
  EXPECT_NE(dot.out.find("S1 cannot realise its eventuality"),
            std::string::npos);

  run_result text = run(check_binary, {"--explain", "-f", unsatisfiable});
  auto lines = lines_of(text.out);
  // One record and seven removed vertices make eight lines. The record and the three prestates
  // take indexes 0 to 3, which puts S2 at index 4.
  ASSERT_EQ(lines.size(), 8u) << text.out;
  EXPECT_EQ(text_verdict(lines[0]), "unsatisfiable");
  EXPECT_EQ(lines[4], "  S2 E2, state elimination round 1: S2 is inconsistent: "
                      "it holds both p and ~p, so it has no successor.");
}

// The timeout covers the core search too, but a verdict found before it
// stands: "p ; ~p ; PHP" is refuted at once, while the first trial of the
// search, without p, is the pigeonhole problem for 10 pigeons (minutes).
TEST_F(Tools_end_to_end, CoreSearchPastTheTimeoutKeepsTheVerdict) {
  run_result php = run(gen_binary, {"php_cl", "10"});
  ASSERT_EQ(php.status, 0);
  // The generated text ends in a newline and is a single line, so the whole conjunction is formula
  // 1 of the file.
  const std::string file = write("hard.txt", "p ; ~p ; " + php.out);
  run_result r = run(check_binary, {"--core", "--engine=fast", "--timeout=2",
                                    "--format=json", "-F", file, "-f",
                                    "p ; q ; ~q"});
  // Both formulas get a verdict, yet the status is 1: a core that was asked for and not found
  // counts as a failure of the run.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorn-check: no core for " + file +
                       ":1: the search was stopped at the --timeout limit\n");
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_NE(lines[0].find("\"verdict\":\"unsatisfiable\""), std::string::npos);
  // The two null fields with their commas take 12 and 20 characters, and the closing brace makes
  // 33.
  EXPECT_EQ(lines[0].substr(lines[0].size() - 33),
            ",\"core\":null,\"core_seconds\":null}");
  // In "p ; q ; ~q" the q stands in column 5 and ~q in columns 9 to 10. The harmless p is left
  // out, and the search for this formula is not affected by the limit that stopped the one before.
  EXPECT_NE(lines[1].find("\"core\":[{\"first\":5,\"last\":5,\"text\":\"q\"},"
                          "{\"first\":9,\"last\":10,\"text\":\"~q\"}]"),
            std::string::npos)
      << lines[1];
}

// The two bad sources are reported on standard error in the order given and yield no record, so
// standard output holds the one record of the -f formula. The reasons are the system's own error
// texts, which the test expects in English.
TEST_F(Tools_end_to_end, UnreadableFileIsNamedAndTheOthersDecided) {
  const std::string missing = (dir / "missing.txt").string();
  run_result r = run(check_binary,
                     {"-F", missing, "-F", dir.string(), "-f", "<<1>>Xp"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorn-check: cannot read '" + missing +
                       "': No such file or directory\n"
                       "vorn-check: cannot read '" +
                       dir.string() + "': Is a directory\n");
  EXPECT_EQ(text_verdict(r.out), "satisfiable");
}

TEST_F(Tools_end_to_end, UnwritablePictureFolderIsNamedAndTheBatchDecided) {
  // A folder cannot be created below a plain file, whatever rights the user has. Taking away write
  // permission would not stop a test that runs as root.
  const std::string file = write("plain-file", "");
  const std::string folder = file + "/pictures";
  run_result r = run(check_binary, {"--dot=" + folder, "-f", "p", "-f", "q"});
  EXPECT_EQ(r.status, 1);
  // Just the start and the end of the message are checked, which leaves the system's wording of
  // the reason open.
  EXPECT_EQ(r.err.rfind("vorn-check: --dot: cannot create the folder '" +
                            folder + "': ",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find("; no pictures are written\n"), std::string::npos);
  EXPECT_EQ(lines_of(r.out).size(), 2u);
  EXPECT_EQ(text_verdict(lines_of(r.out)[1]), "satisfiable");
}

// A picture that cannot be written is named; the other picture and the
// verdict are still there.
TEST_F(Tools_end_to_end, PictureThatCannotBeWrittenIsNamed) {
  const fs::path pictures = dir / "pictures";
  // This also creates the pictures folder itself, so the checker has to accept one that already
  // exists and write the second picture into it.
  fs::create_directories(pictures / "1-pretableau.dot"); // a folder: no file
  run_result r = run(check_binary, {"--dot=" + pictures.string(), "-f", "p"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorn-check: cannot write '" +
                       (pictures / "1-pretableau.dot").string() +
                       "': Is a directory\n");
  EXPECT_EQ(text_verdict(r.out), "satisfiable");
  EXPECT_NE(read_file((pictures / "1-tableau.dot").string()).find("S1"),
            std::string::npos);
}

// The arguments leave out the program name. The message is the beginning of standard error, since
// the usage text follows it; the later shard cases shorten it to the part that differs.
struct bad_command {
  std::vector<std::string> args;
  std::string message;
};

// A bad command line gives one line on standard error that names the
// argument and what was expected, and points to --help; nothing else.
TEST_F(Tools_end_to_end, BadCommandLinesGiveOneLineAndStatusTwo) {
  const std::vector<bad_command> check_cases{
      {{}, "no formula given: use -f FORMULA or -F FILE"},
      {{"-f", "p", "--jobs=many"},
       "bad value 'many' for option --jobs: expected a whole number from 1 to "
       "256"},
      {{"-f", "p", "--timeout=-2"},
       "bad value '-2' for option --timeout: expected a positive number of "
       "seconds"},
      {{"-f", "p", "--format=yaml"},
       "bad value 'yaml' for option --format: expected text, csv or json"},
      {{"-f", "p", "--memory=lots"},
       "bad value 'lots' for option --memory: expected a positive whole "
       "number of megabytes"},
      {{"-f", "p", "--fast"}, "unknown option '--fast'"},
      {{"-f", "p", "--shard=3/2"},
       "bad value '3/2' for option --shard: expected I/N, the I-th of N "
       "shards (1 <= I <= N <= 1000000)"},
      {{"-f", "p", "--shard=0/2"},
       "bad value '0/2' for option --shard: expected I/N, the I-th of N "
       "shards (1 <= I <= N <= 1000000)"},
      {{"-f", "p", "--timeout"},
       "option --timeout needs a value: a positive number of seconds"},
      {{"p"},
       "unexpected argument 'p' (formulas are given with -f, files with -F)"},
  };
  const std::vector<bad_command> gen_cases{
      {{"--verbose", "g_nest", "2"}, "unknown option '--verbose'"},
      {{"g_nest", "x"},
       "bad value 'x' for N: expected a whole number or a range A..B"},
      {{"fan", "2"}, "unknown family 'fan'"},
  };
  const std::vector<bad_command> mc_cases{
      {{"--quiet", "model.json", "p"}, "unknown option '--quiet'"},
      {{"model.json"}, "a model file and at least one formula are needed"},
  };
  for (const auto& [binary, program, cases] :
       {std::tuple{check_binary, "vorn-check", check_cases},
        std::tuple{gen_binary, "vorn-gen", gen_cases},
        std::tuple{mc_binary, "vorn-mc", mc_cases}})
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::PrintToString(c.args));
      run_result r = run(binary, c.args);
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, std::string(program) + ": " + c.message + "; see " +
                           program + " --help\n");
    }
  for (const auto& [binary, usage] :
       {std::pair{check_binary, "usage: vorn-check [options]"},
        std::pair{gen_binary, "usage: vorn-gen [--with-parameters]"},
        std::pair{mc_binary, "usage: vorn-mc MODEL.json"}}) {
    run_result help = run(binary, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    EXPECT_NE(help.out.find("\n  -h, --help         this text\n"),
              std::string::npos)
        << help.out;
    EXPECT_EQ(help.err, "");
  }
}

// Shards of a batch, run as a job array would run them, decide each formula
// once: joined by source and line, their records are the records of the
// whole batch, and their model files carry the whole batch's numbers.
TEST_F(Tools_end_to_end, ShardsJoinIntoTheWholeBatch) {
  const std::string file =
      write("batch.txt", "p\n# a comment\n<<1>>X q\n\np /\\ ~p\n(p\n"
                         "<<1>>F r\n<<1,2>>G s\n");
  // Builds the same batch for the whole run and for the shards, with the shard option added at the
  // end. The exit status is dropped on purpose of the comparison: the line "(p" does not parse, so
  // a failing status says nothing here.
  auto records = [&](const std::vector<std::string>& extra,
                     const std::string& models) {
    std::vector<std::string> args{"-f", "<<2>>X t", "-F", file,
                                  "--format=json", "--model=" + models};
    args.insert(args.end(), extra.begin(), extra.end());
    return run(check_binary, args).out;
  };
  const std::string whole =
      write("whole.json", records({}, (dir / "whole").string()));
  std::vector<std::string> shard_files;
  for (int i = 1; i <= 3; ++i) {
    const std::string shard = "--shard=" + std::to_string(i) + "/3";
    // The three shards write their models into one common folder. With the numbers of the whole
    // batch in the file names, they do not overwrite each other.
    shard_files.push_back(
        write("shard" + std::to_string(i) + ".json",
              records({shard}, (dir / "shards").string())));
  }
  // Sorting removes the order, which differs once shards are joined, and the times are left out
  // because they vary. Lists are used and not sets, so a formula decided by two shards would show
  // up as an extra record.
  const std::string script = R"(
import json, sys
def keyed(paths):
    out = []
    for path in paths:
        for text in open(path, encoding="utf-8"):
            r = json.loads(text)
            out.append((r["source"], r["line"], r["formula"], r["verdict"]))
    return sorted(out)
whole = keyed([sys.argv[1]])
shards = [keyed([p]) for p in sys.argv[2:]]
print(len(whole), [len(s) for s in shards], keyed(sys.argv[2:]) == whole)
)";
  run_result joined = run("python3", {"-c", script, whole, shard_files[0],
                                      shard_files[1], shard_files[2]});
  // Seven formulas over three shards give 3, 2 and 2.
  EXPECT_EQ(joined.out, "7 [3, 2, 2] True\n") << joined.err;
  auto names = [](const fs::path& folder) {
    std::set<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder))
      found.insert(entry.path().filename().string());
    return found;
  };
  EXPECT_EQ(names(dir / "shards"), names(dir / "whole"));
  // Two empty folders would also compare equal, so this makes sure that models were written at
  // all.
  EXPECT_FALSE(names(dir / "whole").empty());
}

// Every picture of the 42 preselected formulas is accepted by dot, and has
// one node per vertex that the counts report.
TEST_F(Tools_end_to_end, PicturesOfThePreselectedFormulasRender) {
  const fs::path pictures = dir / "pictures";
  run_result r = run(check_binary,
                     {"-F", (fixtures / "preselected.txt").string(),
                      "--dot=" + pictures.string(), "--format=csv",
                      "--jobs=2"});
  ASSERT_EQ(r.status, 0) << r.err;
  auto rows = lines_of(r.out);
  // One header and 42 records. Row 0 is the header, so n below serves both as row index and as the
  // number in the picture's file name.
  ASSERT_EQ(rows.size(), 43u);
  for (std::size_t n = 1; n <= 42; ++n) {
    // The counts are the 4 fields before the 3 times; the formula before
    // them may hold commas (never quotes), so count from the end.
    std::vector<std::string> fields;
    // The last character of the row is the "\r" of its line end, dropped so that it does not stick
    // to the last field.
    std::istringstream row(rows[n].substr(0, rows[n].size() - 1));
    for (std::string f; std::getline(row, f, ',');)
      fields.push_back(f);
    ASSERT_GE(fields.size(), 11u) << rows[n];
    // Four counts and three times are the last seven fields. With 11 fields the counts start at
    // index 4; a formula such as <<1,2>>Xp has one comma, so there are 12 fields and they start at
    // 5.
    const std::string* counts = &fields[fields.size() - 7];
    const std::size_t vertices[2] = {
        std::stoul(counts[0]) + std::stoul(counts[1]),
        std::stoul(counts[2]) + std::stoul(counts[3])};
    const char* graphs[2] = {"pretableau", "tableau"};
    for (int g = 0; g < 2; ++g) {
      const fs::path file =
          pictures / (std::to_string(n) + "-" + graphs[g] + ".dot");
      SCOPED_TRACE(file.string());
      const std::string text = read_file(file.string());
      // A node is a line with a label and no arrow, which leaves out labelled edges. The condition
      // is a bool, so it adds 1 or 0.
      std::size_t nodes = 0;
      for (const auto& line : lines_of(text))
        nodes += line.find(" [label=\"") != std::string::npos &&
                 line.find(" -> ") == std::string::npos;
      EXPECT_EQ(nodes, vertices[g]);
      const std::string svg = (dir / "out.svg").string();
      // The picture goes to a file of its own, overwritten for the next graph. Standard error must
      // be empty as well, since dot can warn about its input and still end with status 0.
      run_result dot = run("dot", {"-Tsvg", file.string(), "-o", svg});
      EXPECT_EQ(dot.status, 0) << dot.err;
      EXPECT_EQ(dot.err, "");
      EXPECT_NE(read_file(svg).find("</svg>"), std::string::npos);
    }
  }
  // The rendered text of formula 2 shows the conjunction with its backslash.
  run_result dot = run("dot", {"-Tsvg", (pictures / "2-pretableau.dot").string()});
  // The backslash starts an escape in a Graphviz label, so one that is not escaped in the dot file
  // would be missing from the rendered text.
  EXPECT_NE(dot.out.find("p/\\q"), std::string::npos) << dot.out;
}

// The progress line appears on a terminal, and only there.
TEST_F(Tools_end_to_end, ProgressLineOnlyOnATerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  const std::string out = (dir / "out").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, slave, 2);
  posix_spawn_file_actions_addclose(&actions, master);
  const pid_t pid = spawn_check({"vorn-check", "-f", "p", "-f", "q"}, actions);
  ASSERT_NE(pid, -1);
  posix_spawn_file_actions_destroy(&actions);
  close(slave);
  std::string screen;
  char buf[4096];
  for (;;) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break; // EIO once the program has closed the terminal
    screen.append(buf, static_cast<std::size_t>(n));
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  close(master);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_NE(screen.find("vorn-check: 2/2 done, 0 running"), std::string::npos)
      << screen;
  EXPECT_EQ(lines_of(read_file(out)).size(), 2u);
  // Not a terminal: nothing on standard error.
  EXPECT_EQ(run(check_binary, {"-f", "p"}).err, "");
}

// The families agree with the benchmark script that defined them.
TEST_F(Tools_end_to_end, FamiliesMatchTheBenchmarkScript) {
  // The families appear mostly with their smallest size and a larger one, since the smallest often
  // has no joining operator and is the likelier place for a difference.
  const std::vector<std::vector<std::string>> cases{
      {"next_fan", "1", "1"}, {"next_fan", "4", "2"}, {"until_chain", "1"},
      {"until_chain", "7"},   {"g_nest", "1"},        {"g_nest", "6"},
      {"disj_width", "5"},    {"eventualities", "1"}, {"eventualities", "8"},
  };
  const std::string script =
      (source_dir / "bench" / "scripts" / "gen_family.py").string();
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    std::vector<std::string> args{script};
    args.insert(args.end(), c.begin(), c.end());
    run_result reference = run("python3", args);
    run_result ours = run(gen_binary, c);
    ASSERT_EQ(reference.status, 0) << reference.err;
    EXPECT_EQ(ours.status, 0);
    // The comparison is exact, down to blanks and the final newline.
    EXPECT_EQ(ours.out, reference.out);
  }
}

// vorn-gen's comment lines are skipped by vorn-check; line numbers stay
// those of the file.
TEST_F(Tools_end_to_end, GeneratedFamiliesWithParametersFeedTheChecker) {
  run_result r = shell("'" + gen_binary +
                       "' --with-parameters until_chain 1..3 | '" +
                       check_binary + "' -F - --format=csv");
  EXPECT_EQ(r.status, 0) << r.err;
  auto rows = lines_of(r.out);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].rfind("-,2,<<1>>p1 U q,satisfiable,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[3].rfind("-,6,", 0), 0u) << rows[3];
}

// ---------------------------------------------------------------------------
// vorn-mc

// Matching pennies: the sides match (state 1) or not (state 2) for ever.
const char* const pennies_json = R"({"agents": [1, 2],
 "propositions": ["match"],
 "initial": 0,
 "states": [
  {"name": "play", "true": [], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "same", "true": ["match"], "moves": [1, 1], "next": [1]},
  {"name": "different", "true": [], "moves": [1, 1], "next": [2]}]}
)";

// In state 0 both agents have two moves, and the four move vectors lead to 1, 2, 2, 1. Together
// they can reach match, but neither can alone, because the other's move decides. States 1 and 2
// lead back to themselves, so <<1>>X match holds in state 1 alone, and <<1,2>>F match fails in
// state 2.
TEST_F(Tools_end_to_end, ModelCheckerPrintsWhereEachFormulaHolds) {
  const std::string model = write("pennies.json", pennies_json);
  run_result r = run(mc_binary, {model, "<<1,2>>F match", "<<1>>X match"});
  EXPECT_EQ(r.status, 1) << r.err; // the second does not hold initially
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "formula 1: <<1,2>>F match\n"
                   "  holds at the initial state 0 (play)\n"
                   "  holds in 2 of 3 states: 0 (play), 1 (same)\n"
                   "formula 2: <<1>>X match\n"
                   "  does not hold at the initial state 0 (play)\n"
                   "  holds in 1 of 3 states: 1 (same)\n");

  // All hold: status 0; the model may come from standard input.
  run_result fine =
      run(mc_binary, {"-", "~<<1>>X match ; ~<<2>>X match", "q -> match"},
          pennies_json);
  // A proposition missing from the model gives a note but does not change the status. As q is
  // false everywhere, q -> match holds in all three states.
  EXPECT_EQ(fine.status, 0) << fine.err;
  EXPECT_EQ(fine.err, "vorn-mc: note: the model does not list the "
                      "proposition q; it is false in every state\n");
  EXPECT_NE(fine.out.find("formula 2: q -> match\n  holds at the initial "
                          "state 0 (play)\n  holds in 3 of 3 states"),
            std::string::npos)
      << fine.out;
}

// Formulas nested as deeply as the reader accepts, each of one operator,
// checked under a stack limit of 2 MiB: only the state "same" has match,
// for ever, so each holds there alone.
TEST_F(Tools_end_to_end, ModelCheckerTakesTheDeepestFormulasOnASmallStack) {
  const std::string model = write("pennies.json", pennies_json);
  // "p U" rather than "match U": the formula must fit in one argument.
  for (const std::string op : {"<<1>>X", "<<1>>G", "<<1>>F", "<<1>>p U "}) {
    std::string formula;
    for (int i = 0; i < 10239; ++i)
      formula += op;
    formula += "match";
    run_result r = run("/bin/sh", {"-c", "ulimit -s 2048 && exec \"$0\" \"$@\"",
                                   mc_binary, model, formula});
    EXPECT_EQ(r.status, 1) << op << r.err; // a signal gives another status
    EXPECT_NE(r.out.find("\n  does not hold at the initial state 0 (play)\n"
                         "  holds in 1 of 3 states: 1 (same)\n"),
              std::string::npos)
        << op;
  }
}

// One faulty input with the exact complaint expected for it. The field what labels the case in a
// failure report and is not passed to the program.
struct bad_mc_input {
  const char* what;
  std::string model; // the text of the model file
  std::vector<std::string> formulas;
  std::string message; // after "vorn-mc: MODEL: " or "vorn-mc: "
};

TEST_F(Tools_end_to_end, ModelCheckerNamesThePlaceOfBadInput) {
  const std::string good = pennies_json;
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string text = good;
    text.replace(text.find(from), from.size(), to);
    return text;
  };
  const std::vector<bad_mc_input> cases{
      {"JSON that does not parse", replaced("\"initial\": 0,", "\"initial\" 0,"),
       {"match"},
       "model.json: the JSON does not parse at line 3, column 12: syntax "
       "error while parsing object separator - unexpected number literal; "
       "expected ':'"},
      {"next list of the wrong length",
       replaced("[1, 2, 2, 1]", "[1, 2, 2]"),
       {"match"},
       "model.json: states[0].next: 3 entries, but the moves [2, 2] give 4 "
       "move vectors"},
      {"state number out of range", replaced("\"next\": [2]}", "\"next\": [3]}"),
       {"match"},
       "model.json: states[2].next[0]: state 3 is out of range (states are "
       "numbered from 0 to 2)"},
      {"agent of the formula missing from the model",
       good,
       {"match", "<<1>>G <<3>>F match"},
       "formula 2 '<<1>>G <<3>>F match': agent 3 of the formula is not an "
       "agent of the model (its agents: 1, 2)"},
      {"formula that does not parse",
       good,
       {"match", "<<1>>X"},
       "formula 2 '<<1>>X': syntax error at column 7: found the end of the "
       "text, expected a proposition, \"~\", \"(\" or \"<<\""},
      {"formula with a character that starts no token",
       good,
       {"match $"},
       "formula 1 'match $': lexing error (a character that starts no "
       "token) at column 7: found \"$\", expected a token"},
      {"formula with an agent number too large",
       good,
       {"<<99999999999999999999>>X match"},
       "formula 1 '<<99999999999999999999>>X match': an agent number too "
       "large at column 3: found \"99999999999999999999\", expected an agent "
       "number up to 4611686018427387903"},
  };
  for (const bad_mc_input& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args{write("model.json", c.model)};
    args.insert(args.end(), c.formulas.begin(), c.formulas.end());
    run_result r = run(mc_binary, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    std::string message = c.message;
    if (message.rfind("model.json", 0) == 0)
      message = (dir / message).string();
    EXPECT_EQ(r.err, "vorn-mc: " + message + "\n");
  }

  run_result missing = run(mc_binary, {(dir / "none.json").string(), "p"});
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "vorn-mc: cannot read '" + (dir / "none.json").string() +
                             "': No such file or directory\n");
}

// vorn-check --model, with either engine: a model file for each satisfiable
// formula, read back by vorn-mc, which finds the formula true at its initial
// state; a picture that dot renders; the records' model fields.
TEST_F(Tools_end_to_end, ModelsOfSatisfiableFormulasAreWrittenAndCheckAgain) {
  const std::vector<std::string> formulas{
      "<<1,2>>Xp /\\ ~<<1>>Xp /\\ <<2>>F q", "p /\\ ~p",
      "<<1>>G (<<2>>F p /\\ <<2>>F ~p)", "<<1>>F p /\\ <<2>>G ~p"};
  // The shrunk models of the first formula: the tableau's and the fast
  // engine's explored graph differ.
  for (const auto& [engine, first_states] :
       {std::pair{"exact", 4}, std::pair{"fast", 3}}) {
    SCOPED_TRACE(engine);
    const fs::path models = dir / (std::string("models-") + engine);
    std::vector<std::string> args{"--model=" + models.string(),
                                  "--format=json",
                                  std::string("--engine=") + engine};
    for (const std::string& f : formulas) {
      args.push_back("-f");
      args.push_back(f);
    }
    run_result r = run(check_binary, args);
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::vector<std::string> records = lines_of(r.out);
    ASSERT_EQ(records.size(), formulas.size());
    const std::vector<std::string> fields{
        "\"model_states\":" + std::to_string(first_states) +
            ",\"certified\":true,\"model_seconds\":",
        "\"model_states\":null,\"certified\":null,\"model_seconds\":null}"};
    EXPECT_NE(records[0].find(fields[0]), std::string::npos) << records[0];
    EXPECT_NE(records[2].find("\"certified\":true"), std::string::npos)
        << records[2];
    EXPECT_NE(records[1].find(fields[1]), std::string::npos) << records[1];
    EXPECT_NE(records[3].find(fields[1]), std::string::npos) << records[3];
    EXPECT_FALSE(fs::exists(models / "2-model.json"));
    EXPECT_FALSE(fs::exists(models / "4-model.json"));
    for (int n : {1, 3}) {
      SCOPED_TRACE(n);
      const std::string json =
          (models / (std::to_string(n) + "-model.json")).string();
      run_result again =
          run(mc_binary, {json, formulas[static_cast<std::size_t>(n - 1)]});
      EXPECT_EQ(again.status, 0) << again.out << again.err;
      EXPECT_NE(again.out.find("  holds at the initial state 0 ("),
                std::string::npos)
          << again.out;
      // The same model as an interpreted system gives the same report.
      const std::string ispl =
          (models / (std::to_string(n) + "-model.ispl")).string();
      run_result from_ispl =
          run(mc_binary, {ispl, formulas[static_cast<std::size_t>(n - 1)]});
      EXPECT_EQ(from_ispl.status, 0) << from_ispl.err;
      EXPECT_EQ(from_ispl.out, again.out);
      run_result dot = run(
          "dot",
          {"-Tsvg", (models / (std::to_string(n) + "-model.dot")).string()});
      EXPECT_EQ(dot.status, 0) << dot.err;
      EXPECT_NE(dot.out.find("<svg"), std::string::npos);
    }
  }
}

// A model of one state is told as one: "1 state".
TEST_F(Tools_end_to_end, OneStateIsSaidInTheSingular) {
  const fs::path models = dir / "one-state";
  run_result r = run(check_binary, {"--model=" + models.string(), "-f", "<<1>>G p"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("  model 1 state certified in "), std::string::npos) << r.out;
  run_result mc = run(mc_binary, {(models / "1-model.ispl").string(), "p"});
  EXPECT_EQ(mc.status, 0) << mc.err;
  EXPECT_NE(mc.out.find("  holds in 1 of 1 state: 0 ("), std::string::npos) << mc.out;
}

// ---------------------------------------------------------------------------
// Coalition-logic problem files

// A .clf file is one problem and one record; a bad one names its line and
// column and the batch goes on.
TEST_F(Tools_end_to_end, ClProblemFilesGiveOneRecordEach) {
  const std::string good = write("two.clf", "(i) t;\r\nt -> <1,2> ~p;\r\n"
                                            "t -> <1,2> p.\r\nanything\n");
  const std::string bad = write("bad.clf", "p;\n ~q | r;\nt -> [1 x] p.\n");
  const std::string plain = write("plain.txt", "p ; ~p\n");
  run_result r = run(check_binary, {"-F", good, "-F", bad, "-f", "<<1>>Xp",
                                    "-F", plain});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "");
  auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 4u) << r.out;
  EXPECT_EQ(lines[0].rfind(good + ":1: unsatisfiable  pre-tableau ", 0), 0u)
      << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].find("  CL problem")),
            "  CL problem: 3 clauses, agents {1,2}");
  EXPECT_EQ(lines[1], bad + ":3: error: line 3, column 9: expected ',' or "
                            "']' after an agent number, found 'x'  CL problem");
  EXPECT_EQ(text_verdict(lines[2]), "satisfiable");
  EXPECT_EQ(lines[3].rfind(plain + ":1: unsatisfiable", 0), 0u);

  // --agents=3 adds agent 3: the grand coalition is {1,2,3} and the
  // problem satisfiable. JSON names the agents too.
  run_result wide = run(check_binary, {"-F", good, "--agents=3",
                                       "--format=json"});
  EXPECT_EQ(wide.status, 0) << wide.err;
  EXPECT_NE(wide.out.find("\"line\":1,\"formula\":\"CL problem: 3 clauses, "
                          "agents {1,2,3}\",\"verdict\":\"satisfiable\""),
            std::string::npos)
      << wide.out;
  // A list declares the agents of formulas and specs: a CL problem keeps
  // its own.
  run_result listed = run(check_binary, {"-F", good, "--agents=1,2,3"});
  ASSERT_EQ(lines_of(listed.out).size(), 1u) << listed.err;
  EXPECT_EQ(text_verdict(listed.out), "unsatisfiable");
  EXPECT_NE(listed.out.find("  CL problem: 3 clauses, agents {1,2}\n"),
            std::string::npos)
      << listed.out;
  for (const char* value : {"0", "100001", "x,", "x,x"}) {
    run_result refused = run(check_binary,
                             {"-F", good, std::string("--agents=") + value});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind(std::string("vorn-check: bad value '") +
                                    value + "' for option --agents",
                                0),
              0u)
        << refused.err;
  }
  run_result missing = run(check_binary, {"-F", (dir / "none.clf").string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("cannot read"), std::string::npos);
}

// A problem written by vorn-gen --clf is decided as the family's formula:
// the same verdict and, for php_cl, whose formula is the problem's
// translation, the same tableau.
TEST_F(Tools_end_to_end, GeneratedClProblemsAreTheFamiliesFormulas) {
  for (const std::vector<std::string>& instance :
       {std::vector<std::string>{"php_cl", "2"},
        std::vector<std::string>{"cnf3_cl", "3", "1"}}) {
    SCOPED_TRACE(instance[0]);
    std::vector<std::string> args{"--clf"};
    args.insert(args.end(), instance.begin(), instance.end());
    run_result problem = run(gen_binary, args);
    ASSERT_EQ(problem.status, 0) << problem.err;
    // The last clause ends with a period, the others with a semicolon.
    EXPECT_EQ(problem.out.substr(problem.out.size() - 2), ".\n");
    run_result formula = run(gen_binary, instance);
    ASSERT_EQ(formula.status, 0) << formula.err;
    const std::string file = write(instance[0] + ".clf", problem.out);
    // The problem and the family's formula are decided in one run, so records 0 and 1 are the two
    // forms of the same instance. at(0) throws if the generator printed nothing.
    run_result decided =
        run(check_binary, {"-F", file, "-f", lines_of(formula.out).at(0)});
    auto records = lines_of(decided.out);
    ASSERT_EQ(records.size(), 2u) << decided.out << decided.err;
    EXPECT_EQ(text_verdict(records[0]), text_verdict(records[1]));
    if (instance[0] != "php_cl")
      continue;
    // Verdict and counts, up to the times.
    auto up_to_times = [](const std::string& record) {
      // The source names differ and so do the times, so the part between them is compared: the
      // verdict and the counts of both tableaux.
      std::size_t from = record.find(": ");
      return record.substr(from, record.find("  seconds") - from);
    };
    EXPECT_EQ(up_to_times(records[0]), up_to_times(records[1]));
    EXPECT_EQ(text_verdict(records[0]), "unsatisfiable");
  }

  // Ranges go to a folder, one file per instance, named on standard output.
  const std::string folder = (dir / "problems").string();
  // The test does not create the folder, so the generator has to. The next run writes into it
  // again and must accept that it exists.
  run_result many = run(gen_binary, {"--clf=" + folder, "cnf3_cl", "1..2", "5"});
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(many.out,
            folder + "/cnf3_cl-1-5.clf\n" + folder + "/cnf3_cl-2-5.clf\n");
  run_result pigeons = run(gen_binary, {"--clf=" + folder, "php_cl", "1..2"});
  EXPECT_EQ(pigeons.status, 0) << pigeons.err;
  run_result checked =
      run(check_binary, {"-F", folder + "/php_cl-1.clf", "-F",
                         folder + "/php_cl-2.clf", "--format=csv"});
  EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
  auto rows = lines_of(checked.out);
  ASSERT_EQ(rows.size(), 3u);
  // The description contains a comma, so it is quoted in CSV. Row 2 is the second problem, after
  // the header and the first.
  EXPECT_NE(rows[2].find(",\"CL problem: 10 clauses, agents {1,2}\",unsatisfiable,"),
            std::string::npos)
      << rows[2];
}

TEST_F(Tools_end_to_end, ClfOfFormulasBeyondCoalitionLogicIsRefused) {
  run_result not_cl = run(gen_binary, {"--clf", "until_chain", "2"});
  EXPECT_EQ(not_cl.status, 1);
  EXPECT_EQ(not_cl.out, "");
  EXPECT_EQ(not_cl.err, "vorn-gen: until_chain 2: not a coalition-logic "
                        "formula: it uses G, F or U (other than <<>>G around "
                        "a whole conjunct)\n");
  // A CL formula of another family is converted.
  run_result fan = run(gen_binary, {"--clf", "next_fan", "2", "1"});
  EXPECT_EQ(fan.status, 0) << fan.err;
  EXPECT_NE(fan.out.find("->[2]p2;"), std::string::npos) << fan.out;

  const std::vector<std::pair<std::vector<std::string>, std::string>> bad{
      {{"--clf", "php_cl", "1..3"},
       "vorn-gen: --clf writes one problem on standard output: give single "
       "values, or --clf=DIR for ranges"},
      {{"--clf", "--with-parameters", "php_cl", "2"},
       "vorn-gen: --with-parameters does not go with --clf (a problem file "
       "has no comments)"},
      {{"--clf=", "php_cl", "2"},
       "vorn-gen: bad value '' for option --clf: expected a folder name"},
      {{"php_cl", "101"}, "vorn-gen: value '101' for N outside 1 to 100"},
  };
  for (const auto& [args, message] : bad) {
    SCOPED_TRACE(::testing::PrintToString(args));
    run_result r = run(gen_binary, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, message + "; see vorn-gen --help\n");
  }
}

} // namespace

// ---------------------------------------------------------------------------
// Hard edges: endless and hostile input, lost output, scarce descriptors

// Each hostile input ends by itself with a record or a message and the
// promised status, never a signal, and costs a bounded amount of memory.
TEST_F(Tools_end_to_end, HostileInputEndsWithARecordOrAMessage) {
  const std::string long_line =
      write("long-line.txt", "p\n" + std::string(std::size_t{2} << 20, 'q') +
                                 "\n" + std::string(std::size_t{17} << 20, 'q') +
                                 "\n<<1>>Xq\n");
  const std::string junk = write("junk.txt", std::string("\0\xff\x01p", 4));
  fs::create_symlink("/dev/zero", dir / "zero.clf");
  const std::string model = write("model.json", "{}");
  const struct {
    const char* what;
    std::string command;
    int status;
    std::vector<std::string> out; // each in the output
    std::string err;              // in standard error
  } cases[] = {
      {"an endless line", check_binary + " -F /dev/zero", 1,
       {"/dev/zero:1: error: the line is longer than 16777216 bytes, the "
        "longest formula taken"},
       "vorn-check: '/dev/zero' is longer than 67108864 bytes; the rest of "
       "it is not read\n"},
      {"an endless line on standard input", check_binary + " -F - </dev/zero",
       1,
       {"-:1: error: the line is longer than 16777216 bytes"},
       "vorn-check: standard input is longer than 67108864 bytes"},
      {"a line too long between formulas", check_binary + " -F " + long_line,
       1,
       {long_line + ":1: satisfiable", long_line + ":2: satisfiable",
        long_line + ":3: error: the line is longer than 16777216 bytes",
        long_line + ":4: satisfiable"},
       ""},
      {"binary junk", check_binary + " -F " + junk, 1,
       {junk + ":1: error: unexpected character '"}, ""},
      {"an endless CL problem file",
       check_binary + " -F " + (dir / "zero.clf").string(), 1, {},
       "is longer than 67108864 bytes; it is not read\n"},
      {"random bytes, cut short",
       "head -c 20000 /dev/urandom | " + check_binary + " -F - --jobs=4", 1,
       {"-:1: "}, ""},
      {"an endless generator under a memory limit",
       "ulimit -v 1000000; yes p | head -n 300 | " + check_binary + " -F -", 0,
       {"-:1: satisfiable", "-:300: satisfiable"}, ""},
      {"an endless model", mc_binary + " /dev/zero p", 2, {},
       "vorn-mc: '/dev/zero' is longer than 268435456 bytes; it is not read\n"},
      {"an endless model on standard input",
       mc_binary + " - p </dev/zero", 2, {},
       "vorn-mc: standard input is longer than 268435456 bytes"},
      {"an empty model", mc_binary + " /dev/null p", 2, {},
       "vorn-mc: /dev/null: the JSON does not parse at line 1, column 1"},
      {"a number beyond a double in a model",
       "printf '{\"agents\": [1],\\n \"states\": 1e400}' | " + mc_binary +
           " - p",
       2, {},
       "vorn-mc: -: the JSON does not parse at line 2, column 12: number "
       "overflow parsing '1e400'\n"},
      {"a model that is a folder", mc_binary + " " + dir.string() + " p", 2,
       {}, "': Is a directory\n"},
      // Not JSON (it does not start with "{"): read as ISPL, and refused.
      {"a model of junk", mc_binary + " " + junk + " p", 2, {},
       "ISPL line 1: expected Agent, Evaluation, InitStates, Groups or "
       "Formulae"},
      {"an empty object as model", mc_binary + " " + model + " p", 2, {},
       "the key \"agents\" is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The address sanitizer's shadow memory exceeds any address-space limit.
    if (address_sanitizer && c.command.find("ulimit -v") != std::string::npos)
      continue;
    run_result r = shell(c.command);
    EXPECT_EQ(r.status, c.status) << r.err;
    for (const std::string& piece : c.out)
      EXPECT_NE(r.out.find(piece), std::string::npos)
          << piece << "\n" << r.out.substr(0, 2000);
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    }
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
}

// A write to standard output that fails is no success: every program says
// so on standard error and ends with status 1 (bad input keeps its 2).
TEST_F(Tools_end_to_end, FailedWritesToStandardOutputAreFailures) {
  const std::string vorn = VORN_BINARY;
  const std::string model = write(
      "model.json",
      R"({"agents":[1],"propositions":["p"],"initial":0,)"
      R"("states":[{"name":"s","true":["p"],"moves":[1],"next":[0]}]})");
  const struct {
    std::string command;
    int status;
  } cases[] = {
      {vorn + " -o -f p", 1},
      {vorn + " -o -v -f '<<1>>X p'", 1},
      {"printf '1\\np\\n3\\n' | " + vorn, 1},
      {vorn + " -help", 1},
      {vorn + " -x", 2},
      {check_binary + " -f p -f q", 1},
      {check_binary + " --format=csv -f p", 1},
      {check_binary + " --format=json --jobs=3 -f p -f q -f r", 1},
      {check_binary + " --help", 1},
      {gen_binary + " disj_width 1..3", 1},
      {gen_binary + " --help", 1},
      {mc_binary + " " + model + " p", 1},
      {mc_binary + " --help", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    run_result r = shell(c.command + " >/dev/full");
    EXPECT_EQ(r.status, c.status);
    if (c.status == 1) {
      EXPECT_NE(r.err.find(": cannot write to standard output"),
                std::string::npos)
          << r.err;
    }
  }
  // Standard error lost as well: the status still tells.
  EXPECT_EQ(shell(check_binary + " -f p >/dev/full 2>&1").status, 1);
  EXPECT_EQ(shell(check_binary + " -f '(' 2>/dev/full >/dev/null").status, 1);
}

// A generator feeding vorn-check through a pipe gets each record as soon
// as its formula is decided, before it writes the next line.
TEST_F(Tools_end_to_end, RecordsComeAsTheirFormulasAreDecided) {
  for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
    SCOPED_TRACE(jobs);
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
    posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
    for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]})
      posix_spawn_file_actions_addclose(&actions, fd);
    const pid_t pid = spawn_check({"vorn-check", "-F", "-", jobs}, actions);
    ASSERT_NE(pid, -1);
    posix_spawn_file_actions_destroy(&actions);
    close(to_child[0]);
    close(from_child[1]);
    // The next record, waiting at most 30 seconds; "" at the end.
    std::string pending;
    auto next_record = [&]() -> std::string {
      while (pending.find('\n') == std::string::npos) {
        pollfd p{from_child[0], POLLIN, 0};
        if (poll(&p, 1, 30000) <= 0)
          return "(no record within 30 s)";
        char buf[4096];
        ssize_t n = read(from_child[0], buf, sizeof buf);
        if (n <= 0)
          return "";
        pending.append(buf, static_cast<std::size_t>(n));
      }
      std::string record = pending.substr(0, pending.find('\n'));
      pending.erase(0, record.size() + 1);
      return record;
    };
    for (const char* formula : {"p\n", "# a comment\n<<1>>X q\n", "p /\\ ~p"}) {
      ASSERT_EQ(::write(to_child[1], formula, strlen(formula)),
                static_cast<ssize_t>(strlen(formula)));
      if (std::string(formula) == "p /\\ ~p")
        close(to_child[1]); // the last line has no line end
      const std::string record = next_record();
      EXPECT_NE(record.find("satisfiable"), std::string::npos) << record;
    }
    EXPECT_EQ(next_record(), "");
    close(from_child[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

// With fewer descriptors than --jobs asks for, jobs wait for a slot instead
// of failing.
TEST_F(Tools_end_to_end, ScarceDescriptorsMakeJobsWaitForASlot) {
  std::string formulas;
  for (int i = 1; i <= 41; ++i)
    formulas += "<<1>>X p" + std::to_string(i) + "\n";
  const std::string file = write("many.txt", formulas);
  run_result r = shell("ulimit -n 24; " + check_binary + " --jobs=32 -F " +
                       file);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 41u);
  for (std::size_t i = 0; i < lines.size(); ++i)
    EXPECT_EQ(lines[i].rfind(file + ":" + std::to_string(i + 1) +
                                 ": satisfiable",
                             0),
              0u)
        << lines[i];
}

// A job stopped at its timeout leaves no picture half written: what a
// killed job left under the partial name is removed, and no picture of it
// appears.
TEST_F(Tools_end_to_end, KilledJobLeavesNoPartialPicture) {
  run_result fan = run(gen_binary, {"next_fan", "7", "7"});
  ASSERT_EQ(fan.status, 0);
  const std::string file = write("slow.txt", fan.out);
  const fs::path pictures = dir / "pictures";
  fs::create_directories(pictures);
  // As a killed child would leave it.
  std::ofstream(pictures / "1-tableau.dot.part") << "digraph tableau {";
  run_result r = shell("ulimit -t 20; " + check_binary +
                       " --timeout=0.3 --dot=" + pictures.string() + " -F " +
                       file);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(text_verdict(r.out), "timeout");
  EXPECT_TRUE(fs::is_empty(pictures)) << fs::directory_iterator(pictures)->path();
  // A formula decided writes its pictures whole, under their own names.
  r = run(check_binary, {"--dot=" + pictures.string(), "-f", "<<1>>X p"});
  EXPECT_EQ(r.status, 0);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(pictures))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"1-pretableau.dot", "1-tableau.dot"}));
}

namespace {

// The JSON records of a run, parsed.
std::vector<nlohmann::json> json_records(const std::string& out) {
  std::vector<nlohmann::json> records;
  for (const std::string& line : lines_of(out))
    records.push_back(nlohmann::json::parse(line));
  return records;
}

// A spec file: its consistency record, then one record per check,
// each answering its question, with a certified model behind every
// negative answer, and names in the core and the redundant requirements.
TEST_F(Tools_end_to_end, SpecFilesAnswerTheirQuestions) {
  const std::string robot = write("robot.atl", R"(# a delivery robot
agents robot, env
safety:    AG !collision
delivery:  <<robot>>F delivered
check reach: <<robot, env>>F delivered
check alone: <<robot>>G delivered
)");
  for (const char* engine : {"--engine=exact", "--engine=fast"}) {
    SCOPED_TRACE(engine);
    run_result r = run(check_binary, {"-F", robot, "--format=json", engine,
                                      "--model=" + (dir / "models").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto records = json_records(r.out);
    ASSERT_EQ(records.size(), 3u) << r.out;
    EXPECT_EQ(records[0]["question"], "consistency");
    EXPECT_EQ(records[0]["verdict"], "satisfiable");
    EXPECT_EQ(records[0]["formula"],
              "spec: 2 requirements, agents robot, env");
    EXPECT_EQ(records[1]["question"], "entailment");
    EXPECT_EQ(records[1]["name"], "reach");
    EXPECT_EQ(records[1]["line"], 5);
    EXPECT_EQ(records[1]["verdict"], "entailed");
    EXPECT_EQ(records[2]["verdict"], "not entailed");
    EXPECT_EQ(records[2]["certified"], true);
    // The countermodel names the agents.
    const nlohmann::json model = nlohmann::json::parse(
        std::ifstream(dir / "models" / "3-model.json"));
    EXPECT_EQ(model["agent_names"], nlohmann::json({"robot", "env"}));
  }
  const std::string conflict = write("conflict.atl", R"(agents robot
safety:   AG !p
other:    q
delivery: <<robot>>F p
)");
  run_result r = run(check_binary, {"-F", conflict, "--core", "--redundant",
                                    "--format=json"});
  const auto records = json_records(r.out);
  ASSERT_EQ(records.size(), 1u) << r.out;
  EXPECT_EQ(records[0]["verdict"], "unsatisfiable");
  EXPECT_EQ(records[0]["core"],
            nlohmann::json::parse(R"([{"name":"safety","line":2,"text":"AG !p"},
              {"name":"delivery","line":4,"text":"<<robot>>F p"}])"));
  // An inconsistent spec entails every requirement not in its core.
  EXPECT_EQ(records[0]["redundant"], nlohmann::json({"other"}));
}

TEST_F(Tools_end_to_end, ValidityAndEquivalenceOfEachFormula) {
  run_result valid =
      run(check_binary, {"-f", "<<1>>G p -> p", "-f", "<<1>>F p -> p",
                         "--valid", "--format=json"});
  const auto v = json_records(valid.out);
  ASSERT_EQ(v.size(), 2u) << valid.out << valid.err;
  EXPECT_EQ(v[0]["question"], "validity");
  EXPECT_EQ(v[0]["verdict"], "valid");
  EXPECT_EQ(v[1]["verdict"], "not valid");
  run_result same = run(check_binary, {"-f", "!(p & q)", "-f", "p => q",
                                       "--equivalent-to=!p | !q"});
  const auto lines = lines_of(same.out);
  ASSERT_EQ(lines.size(), 2u) << same.out;
  EXPECT_EQ(text_verdict(lines[0]), "equivalent");
  EXPECT_EQ(text_verdict(lines[1]), "not equivalent");
  run_result both = run(check_binary, {"-f", "p", "--valid",
                                       "--equivalent-to=q"});
  EXPECT_EQ(both.status, 2);
}

// --agents=LIST declares the agents of every formula and of a spec without
// an agents line, as a spec's agents line does: each declared agent counts,
// and no other may occur.
TEST_F(Tools_end_to_end, DeclaredAgentsOfTheFormulas) {
  const std::string formulas =
      write("formulas.txt", "# over three agents\n<<a,b>>X p \\/ <<a,b>>X ~p\n");
  const std::string open_spec =
      write("open.atl", "fact: q\nchoice: <<a,b>>X p \\/ <<a,b>>X ~p\n");
  const std::string closed_spec =
      write("closed.atl", "agents a, b\nfact: q\n"
                          "choice: <<a,b>>X p \\/ <<a,b>>X ~p\n");
  struct Case {
    std::vector<std::string> words;
    const char* verdict; // of the record, as the text format shows it
  };
  const Case cases[] = {
      // Validity and equivalence are relative to the agents.
      {{"--valid", "-f", "<<a,b>>X p \\/ <<a,b>>X ~p"}, "valid"},
      {{"--valid", "--agents=a,b", "-f", "<<a,b>>X p \\/ <<a,b>>X ~p"},
       "valid"},
      {{"--valid", "--agents=a,b,c", "-f", "<<a,b>>X p \\/ <<a,b>>X ~p"},
       "not valid"},
      {{"--valid", "--agents=1", "-f", "<<>>X p \\/ <<>>X ~p"}, "valid"},
      {{"--valid", "--agents=1,2", "-f", "<<1>>X p \\/ <<1>>X ~p"},
       "not valid"},
      {{"--valid", "--agents", "robot", "-f", "EX p -> AX p"}, "not valid"},
      {{"--valid", "--agents=a,b,c", "-F", formulas}, "not valid"},
      {{"--equivalent-to=<<a,b>>X p", "--agents=a,b", "-f", "!<<>>X !p"},
       "equivalent"},
      {{"--equivalent-to=<<a,b>>X p", "--agents=a,b,c", "-f", "!<<>>X !p"},
       "not equivalent"},
      // A plain decision counts every declared agent too.
      {{"-f", "~<<a>>X p /\\ ~<<a>>X ~p"}, "unsatisfiable"},
      {{"--agents=a,b", "-f", "~<<a>>X p /\\ ~<<a>>X ~p"}, "satisfiable"},
      // The faults a spec's formulas get, at their columns as written.
      {{"--agents=a,b", "-f", "<<c>>X p"},
       "error: unknown agent 'c' at column 3"},
      {{"--agents=1,2", "--valid", "-f", "<<a>>X p"},
       "error: agents named and numbered in one spec at column 3"},
      {{"--agents=a", "--valid", "-f", "<<a>>X p &"},
       "error: expected a formula after '&' at column 11"},
      {{"--agents=a", "--equivalent-to=<<b>>X p", "-f", "<<a>>X p"},
       "error: --equivalent-to: unknown agent 'b' at column 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    run_result r = run(check_binary, c.words);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.err;
    EXPECT_EQ(text_verdict(lines[0]), c.verdict) << lines[0];
  }

  // Which requirements the others entail depends on the agents: a spec
  // without an agents line takes the declared ones, a spec's own line
  // stands.
  struct Redundancy {
    std::vector<std::string> words;
    nlohmann::json redundant;
    const char* formula;
  };
  const Redundancy redundancies[] = {
      {{"-F", open_spec}, {"choice"}, "spec: 2 requirements"},
      {{"-F", open_spec, "--agents=a,b,c"}, nlohmann::json::array(),
       "spec: 2 requirements, agents a, b, c"},
      {{"-F", closed_spec, "--agents=a,b,c"}, {"choice"},
       "spec: 2 requirements, agents a, b"},
  };
  for (const Redundancy& c : redundancies) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"--redundant", "--format=json"});
    const auto records = json_records(run(check_binary, words).out);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["formula"], c.formula);
    EXPECT_EQ(records[0]["redundant"], c.redundant);
  }

  // A countermodel over the declared agents names them all, and passes the
  // model check.
  run_result shown = run(check_binary,
                         {"--valid", "--agents=a,b,c", "--format=json",
                          "--model=" + (dir / "declared").string(), "-f",
                          "<<a,b>>X p \\/ <<a,b>>X ~p"});
  const auto records = json_records(shown.out);
  ASSERT_EQ(records.size(), 1u) << shown.err;
  EXPECT_EQ(records[0]["certified"], true);
  const nlohmann::json model = nlohmann::json::parse(
      std::ifstream(dir / "declared" / "1-model.json"));
  EXPECT_EQ(model["agent_names"], nlohmann::json({"a", "b", "c"}));

  // The core of a formula keeps the declared agents in every trial: over
  // a and b alone, the last two conjuncts would conflict.
  run_result core = run(check_binary,
                        {"--core", "--agents=a,b,c", "-f",
                         "<<a>>X q /\\ <<b>>X ~q /\\ ~<<a,b>>X p /\\ "
                         "~<<a,b>>X ~p"});
  EXPECT_NE(core.out.find("core 1-8 \"<<a>>X q\", 13-21 \"<<b>>X ~q\""),
            std::string::npos)
      << core.out;
}

// A spec that cannot be read names the place in the file.
TEST_F(Tools_end_to_end, SpecFaultsNameTheirPlace) {
  struct Case {
    const char* text;
    const char* record;
  };
  const Case cases[] = {
      {"agents robot\nx: <<robto>>X p\n",
       ":2: error: unknown agent 'robto' at column 6"},
      {"a: p &\n   q |\n", ":2: error: expected a formula after '|' at column 7"},
      {"  p\n", ":1: error: a continuation line with no entry above it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string file = write("faulty.atl", c.text);
    run_result r = run(check_binary, {"-F", file});
    EXPECT_EQ(r.status, 1);
    const auto lines = lines_of(r.out);
    ASSERT_EQ(lines.size(), 1u) << r.out;
    EXPECT_EQ(lines[0].rfind(file + c.record, 0), 0u) << lines[0];
  }
}

} // namespace

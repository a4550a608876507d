// Coalition-logic problems: reading and writing the clause format, the
// names as propositions, the ATL translation decided by the exact engine,
// the two CL families, and the conversion of CL formulas to problems.

#include "embed/Vorn_embed.hpp"
#include "formula/Parser_formula.hpp"
#include "problems/Cl_conversion.hpp"
#include "problems/Cl_problem_families.hpp"
#include "problems/Cl_reader.hpp"
#include "problems/Cl_translation.hpp"
#include "problems/Cl_writer.hpp"
#include "problems/Formula_generator.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

using namespace vorn::problems;
namespace fs = std::filesystem;
namespace embed = vorn::embed;

// The field's benchmark problems (the example and benchmark files of a
// public CL resolution prover, with that prover's verdicts) are data read
// beside the checkout, never copied into it: ../shared/cl-bench/examples
// and its verdicts.tsv; VORN_CL_BENCH names another place. Where they are
// absent, the project's own generated problems, written as files in the
// same layout, take the same paths (the tests named "...Generated...").
fs::path cl_bench_folder() {
  if (const char* other = std::getenv("VORN_CL_BENCH"))
    return other;
  return fs::path(VORN_SOURCE_DIR) / ".." / "shared" / "cl-bench";
}

#define SKIP_WITHOUT_CL_BENCH()                                                \
  if (!fs::is_directory(cl_bench_folder()))                                    \
  GTEST_SKIP() << "the field's CL benchmark problems (the files of a public "  \
                  "CL resolution prover, with its verdicts) are read beside "  \
                  "the checkout, never copied into it, and are not at "        \
               << cl_bench_folder()                                            \
               << " (set VORN_CL_BENCH to their folder); the generated "       \
                  "problems of the tests named ...Generated... cover the "     \
                  "same paths"

// Binary mode keeps CRLF line ends as they are on every platform. A file that cannot be opened
// gives an empty text, not an error.
std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

cl_problem read_ok(std::string_view text) {
  auto r = read_cl_problem(text);
  // ADD_FAILURE is used because the ASSERT macros need a function that returns void. The test is
  // marked as failed and goes on with an empty problem.
  if (auto* e = std::get_if<cl_syntax_error>(&r)) {
    ADD_FAILURE() << "cannot read " << text << ": " << describe(*e);
    return {};
  }
  return std::get<cl_problem>(r);
}

// With the default of 0 agents the translation keeps to the agents that the problem itself
// mentions.
std::string translation_of(const cl_problem& p, std::size_t agents = 0) {
  auto t = translate_cl_problem(p, agents);
  if (auto* why = std::get_if<std::string>(&t)) {
    ADD_FAILURE() << *why;
    return "";
  }
  return std::get<cl_translation>(t).formula;
}

embed::verdict exact_verdict(const std::string& formula) {
  embed::decision d = embed::decide(formula);
  // An error outcome fails the test here, so two formulas that both end in an error cannot pass as
  // agreeing when a caller compares their verdicts.
  EXPECT_NE(d.outcome, embed::verdict::error)
      << formula << ": " << d.error_message;
  return d.outcome;
}

// ---------------------------------------------------------------------------
// Reading and writing

struct read_case {
  const char* what;
  std::string text;
  std::string written; // clf_text of what was read
};

// The expected text shows what writing normalizes: one clause per line, no blanks, and agent
// numbers without leading zeros (007 becomes 7). The order within a coalition is kept, so [ 2 , 1
// ] comes back as [2,1]. Nothing after the first full stop survives.
const std::vector<read_case> read_cases{
    {"lines of a real file, CRLF ends",
     "(i)t0;\r\nx31 | x32;\r\nt0 -> [1] x11 | x12;\r\nt -> <1,2> ~p.\r\n",
     "(i)t0;\nx31|x32;\nt0->[1]x11|x12;\nt-><1,2>~p.\n"},
    {"blanks between all tokens, text after the end ignored",
     " ( i ) t ;\ta & ~ b -> [ 2 , 1 ] c | d\n. $ junk \xFF ;",
     "(i)t;\na&~b->[2,1]c|d.\n"},
    {"empty coalitions", "t->[]p;t-><>~q.", "t->[]p;\nt-><>~q.\n"},
    {"empty clauses in every place", "p;;(i);t->[1];t-><2>.",
     "p;\n;\n(i);\nt->[1];\nt-><2>.\n"},
    {"a lone full stop is one empty clause", ".", ".\n"},
    {"names with capitals, digits and underscores", "A_b9|~z_|i.",
     "A_b9|~z_|i.\n"},
    {"agent numbers up to the largest", "t->[007,4611686018427387903]p.",
     "t->[7,4611686018427387903]p.\n"},
};

TEST(Cl_reader, ReadsEveryClauseFormAndWritesItBack) {
  for (const auto& c : read_cases) {
    SCOPED_TRACE(c.what);
    cl_problem p = read_ok(c.text);
    EXPECT_EQ(clf_text(p), c.written);
    // Reading the written text again must give an equal problem, so writing loses nothing that the
    // comparison sees.
    EXPECT_EQ(read_ok(clf_text(p)), p);
  }
  // A round trip cannot show a mistake that reader and writer share, so here the parsed fields are
  // checked directly, with one clause of each kind.
  cl_problem p = read_ok("(i)a;b|~c;d&~e->[2,1]f;g-><>h.");
  // ASSERT stops the test on a wrong count, since the lines below index four clauses.
  ASSERT_EQ(p.clauses.size(), 4u);
  EXPECT_EQ(p.clauses[0].kind, cl_clause_kind::initial);
  EXPECT_EQ(p.clauses[1].kind, cl_clause_kind::global);
  EXPECT_EQ(p.clauses[1].literals,
            (std::vector<cl_literal>{{"b", false}, {"c", true}}));
  EXPECT_EQ(p.clauses[2].kind, cl_clause_kind::can_force);
  EXPECT_EQ(p.clauses[2].condition,
            (std::vector<cl_literal>{{"d", false}, {"e", true}}));
  // The clause keeps its coalition as written, 2 before 1, while agents_of below returns the
  // agents of the whole problem in ascending order.
  EXPECT_EQ(p.clauses[2].coalition, (std::vector<cl_agent>{2, 1}));
  EXPECT_EQ(p.clauses[3].kind, cl_clause_kind::cannot_prevent);
  EXPECT_TRUE(p.clauses[3].coalition.empty());
  EXPECT_EQ(agents_of(p), (std::vector<cl_agent>{1, 2}));
}

// Line and column both count from 1 and point at the offending character, or just past the text
// when it ends too early.
struct error_case {
  std::string text;
  std::size_t line, column;
  std::string message;
};

const std::vector<error_case> error_cases{
    {"", 1, 1, "expected a literal, found the end of the file"},
    {"p", 1, 2, "expected ';' or '.' after a clause, found the end of the file"},
    {"p;\r\n ~q | r;\r\nt -> [1 x] p.", 3, 9,
     "expected ',' or ']' after an agent number, found 'x'"},
    {"p;\nq\n\n  $.", 4, 3, "expected ';' or '.' after a clause, found '$'"},
    {"~;", 1, 2, "expected a name after '~', found ';'"},
    {"p | .", 1, 5, "expected a literal, found '.'"},
    {"t -> p.", 1, 6, "expected '[' or '<' after \"->\", found 'p'"},
    {"t - > [1]p.", 1, 3,
     "expected '&' or \"->\" after the literal of a condition, found '-'"},
    {"t & -> [1]p.", 1, 5, "expected a literal, found '-'"},
    {"-> [1]p.", 1, 1, "expected a literal, found '-'"},
    {"t->[1,]p.", 1, 7, "expected an agent number, found ']'"},
    {"t-><1]p.", 1, 6, "expected ',' or '>' after an agent number, found ']'"},
    {"t->[1", 1, 6,
     "expected ',' or ']' after an agent number, found the end of the file"},
    {"t->[4611686018427387904]p.", 1, 5,
     "agent number above 4611686018427387903"},
    {"t->[99999999999999999999999]p.", 1, 5,
     "agent number above 4611686018427387903"},
    {"(x)p.", 1, 2,
     "expected 'i' after '(' (an initial clause starts with \"(i)\"), found "
     "'x'"},
    {"(i p.", 1, 4, "expected ')' after \"(i\", found 'p'"},
    {"(i) t -> [1] p.", 1, 7,
     "expected ';' or '.' after a clause, found '-'"},
    {"p|q -> [1]r.", 1, 5, "expected ';' or '.' after a clause, found '-'"},
    {"1p.", 1, 1, "expected a literal, found '1'"},
    {"_p.", 1, 1, "expected a literal, found '_'"},
    {"p \xC3\xA9.", 1, 3,
     "expected ';' or '.' after a clause, found byte 0xC3"},
    {std::string("p\0.", 3), 1, 2,
     "expected ';' or '.' after a clause, found byte 0x00"},
    {"% a comment\np.", 1, 1, "expected a literal, found '%'"},
};

TEST(Cl_reader, ErrorsNameTheLineTheColumnAndWhatWasFound) {
  for (const auto& c : error_cases) {
    SCOPED_TRACE(c.text);
    auto r = read_cl_problem(c.text);
    // Stops before std::get, which would throw if the faulty text had been read as a problem.
    ASSERT_TRUE(std::holds_alternative<cl_syntax_error>(r));
    const auto& e = std::get<cl_syntax_error>(r);
    EXPECT_EQ(e.line, c.line);
    EXPECT_EQ(e.column, c.column);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(describe(e), "line " + std::to_string(c.line) + ", column " +
                               std::to_string(c.column) + ": " + c.message);
  }
}

// Every problem file of folder/examples reads, has a clause per ";" and one
// more, is written back as itself and names agents 1 to 3 only; returns
// how many there are.
std::size_t check_problem_files(const fs::path& folder) {
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder / "examples")) {
    SCOPED_TRACE(entry.path().string());
    const std::string text = file_text(entry.path());
    cl_problem p = read_ok(text);
    const std::string body = text.substr(0, text.find('.'));
    EXPECT_EQ(p.clauses.size(),
              std::count(body.begin(), body.end(), ';') + 1u);
    EXPECT_EQ(read_ok(clf_text(p)), p);
    for (cl_agent a : agents_of(p))
      EXPECT_TRUE(a >= 1 && a <= 3) << a;
    ++files;
  }
  return files;
}

// Small problems of the project's own families as files in the layout of
// the field's folder, with verdicts known apart from the exact engine: the
// pigeonhole problems are unsatisfiable by construction, and a 3-CNF
// problem has the fast engine's verdict on the formula it stands for.
// Each test has a folder of its own: ctest runs tests side by side.
fs::path generated_bench_folder() {
  const fs::path folder =
      fs::path(testing::TempDir()) /
      (std::string("vorn-generated-cl-") +
       testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(folder);
  fs::create_directories(folder / "examples");
  std::ofstream verdicts(folder / "verdicts.tsv");
  verdicts << "file\tverdict\n";
  auto add = [&](const std::string& name, const cl_problem& p,
                 const std::string& verdict) {
    std::ofstream(folder / "examples" / name) << clf_text(p);
    verdicts << name << '\t' << verdict << '\n';
  };
  for (long n : {1, 2})
    add("php_cl-" + std::to_string(n) + ".clf", pigeonhole_cl(n),
        "unsatisfiable");
  const family* cnf = find_family("cnf3_cl");
  for (long seed = 0; seed < 6; ++seed) {
    embed::decide_options fast;
    fast.which = embed::engine::fast;
    const embed::decision d =
        embed::decide(generate(*cnf, {seed, 1}).value(), fast);
    add("cnf3_cl-" + std::to_string(seed) + "-1.clf", random_3cnf_cl(seed, 1),
        embed::verdict_name(d.outcome));
  }
  return folder;
}

TEST(Cl_reader, EveryBenchmarkFileOfTheFieldReads) {
  SKIP_WITHOUT_CL_BENCH();
  EXPECT_EQ(check_problem_files(cl_bench_folder()), 22u);
}

TEST(Cl_reader, EveryGeneratedProblemFileReads) {
  EXPECT_EQ(check_problem_files(generated_bench_folder()), 8u);
}

// ---------------------------------------------------------------------------
// Names as propositions

TEST(Cl_translation, NamesMapOneToOneOntoPropositions) {
  // In these examples z acts as an escape: a capital becomes z and its small letter, an underscore
  // z0, and z itself z1. So Z_z is zz, z0 and z1 joined, giving zzz0z1, and the pieces can be told
  // apart again.
  const std::vector<std::pair<std::string, std::string>> examples{
      {"t1", "t1"},     {"p1_0", "p1z00"}, {"z", "z1"},  {"Zz", "zzz1"},
      {"A", "za"},      {"x_", "xz0"},     {"ab9", "ab9"}, {"Z_z", "zzz0z1"},
  };
  for (const auto& [name, proposition] : examples)
    EXPECT_EQ(proposition_of_name(name), proposition) << name;

  // Every name of up to three characters: all images differ, each is a
  // proposition of the formula syntax, and none is the reserved one.
  std::string first, rest;
  // Builds the 52 letters a name may start with; adding the digits and the underscore makes the 63
  // characters that may follow.
  for (char c = 'a'; c <= 'z'; ++c)
    first += {c, static_cast<char>(c - 'a' + 'A')};
  rest = first + "0123456789_";
  const std::regex proposition("[a-z][a-z0-9]*");
  std::set<std::string> images;
  std::size_t names = 0;
  auto add = [&](const std::string& name) {
    std::string image = proposition_of_name(name);
    // Reports just the failing names, since a passing check for each of some two hundred thousand
    // names has nothing to say.
    if (!std::regex_match(image, proposition) ||
        image == reserved_proposition)
      ADD_FAILURE() << name << " -> " << image;
    images.insert(std::move(image));
    ++names;
  };
  for (char a : first) {
    add({a});
    for (char b : rest) {
      add({a, b});
      for (char c : rest)
        add({a, b, c});
    }
  }
  // That is 52 + 3276 + 206388 = 209716 names, which shows that the loops covered what they
  // should.
  EXPECT_EQ(names, 52u + 52u * 63u + 52u * 63u * 63u);
  // The set drops repeats, so equal sizes mean that no two names share an image.
  EXPECT_EQ(images.size(), names);
}

// ---------------------------------------------------------------------------
// The ATL translation

TEST(Cl_translation, FormulaOfEachClauseForm) {
  // Initial clauses stand as separate formulas, and the others are joined under a single <<>>G. A
  // coalition loses its repeats and is sorted, so [2,1,2] becomes <<1,2>>. A <> clause turns into
  // a negated next with its literals negated: h-><>~i gives ~<<>>X i. Hence an empty <1> clause
  // negates a tautology where an empty [1] clause forces a contradiction. Five disjuncts split
  // into two and three, which shows the balanced grouping.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"(i)a|~b;c;d&~e->[2,1,2]f|g;h-><>~i.",
       "a \\/ ~b ; <<>>G (c /\\ (((d /\\ ~e) -> <<1,2>>X (f \\/ g)) /\\ "
       "(h -> ~<<>>X i)))"},
      {"(i)p;(i)q;r.", "p ; q ; <<>>G r"},
      {"a|b|c|d|e.", "<<>>G ((a \\/ b) \\/ (c \\/ (d \\/ e)))"},
      {"t1_0->[1]~Q.", "<<>>G (t1z00 -> <<1>>X ~zq)"},
      // The empty clause is a contradiction wherever it stands.
      {"p;.", "<<>>G (p /\\ (z9 /\\ ~z9))"},
      {"(i).", "z9 /\\ ~z9"},
      {"t->[1].", "<<>>G (t -> <<1>>X (z9 /\\ ~z9))"},
      {"t-><1>.", "<<>>G (t -> ~<<1>>X (z9 \\/ ~z9))"},
  };
  for (const auto& [text, formula] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(translation_of(read_ok(text)), formula);
  }
}

TEST(Cl_translation, LongProblemsStayShallow) {
  // 4096 clauses of 4096 literals each would be 4096 levels deep if
  // grouped to one side; balanced, a few dozen.
  std::string text = "(i)";
  for (int i = 0; i < 4096; ++i)
    text += (i ? "|q" : "q") + std::to_string(i);
  for (int i = 0; i < 4096; ++i)
    text += ";~q" + std::to_string(i);
  text += ".";
  const std::string formula = translation_of(read_ok(text));
  int depth = 0, deepest = 0;
  for (char c : formula) {
    depth += c == '(' ? 1 : c == ')' ? -1 : 0;
    deepest = std::max(deepest, depth);
  }
  EXPECT_LE(deepest, 30);
  vorn::formula_factory formulas;
  EXPECT_LE(vorn::parser_formula::parse(formula, formulas)
                .elements()
                .front()
                .depth(),
            60u);
}

TEST(Cl_translation, AddedAgentsWidenTheAgentSet) {
  // ~[1,2]p & ~[1,2]~p: the grand coalition can force neither p nor ~p,
  // impossible when {1,2} are all the agents, possible when agent 3 exists.
  const cl_problem p = read_ok("(i)t;t-><1,2>~p;t-><1,2>p.");
  // The argument is the size the agent set should reach, not the number of agents to add. For a
  // problem with agents 1 and 2, asking for 2 changes nothing and asking for 3 adds agent 3.
  auto over = [&](std::size_t agents) {
    return std::get<cl_translation>(translate_cl_problem(p, agents));
  };
  EXPECT_EQ(over(0).agents, (std::vector<cl_agent>{1, 2}));
  EXPECT_EQ(over(2).formula, over(0).formula);
  EXPECT_EQ(exact_verdict(over(0).formula), embed::verdict::unsatisfiable);
  EXPECT_EQ(over(3).agents, (std::vector<cl_agent>{1, 2, 3}));
  // The new agent enters through <<3>>X of a tautology. That conjunct constrains nothing, but it
  // makes the formula mention agent 3, and so the set {1,2} is no longer the grand coalition.
  EXPECT_EQ(over(3).formula,
            "t ; <<3>>X (z9 \\/ ~z9) ; <<>>G ((t -> ~<<1,2>>X p) /\\ "
            "(t -> ~<<1,2>>X ~p))");
  EXPECT_EQ(exact_verdict(over(3).formula), embed::verdict::satisfiable);
  EXPECT_EQ(over(4).agents, (std::vector<cl_agent>{1, 2, 3, 4}));
  EXPECT_EQ(exact_verdict(over(4).formula), embed::verdict::satisfiable);

  // Agents after the largest, from 1 when there is none.
  EXPECT_EQ(std::get<cl_translation>(
                translate_cl_problem(read_ok("t->[4,7]p."), 4))
                .agents,
            (std::vector<cl_agent>{4, 7, 8, 9}));
  // With no agents in the problem numbering starts at 1, and both added agents share one
  // coalition.
  EXPECT_EQ(translation_of(read_ok("p."), 2), "<<1,2>>X (z9 \\/ ~z9) ; <<>>G p");
  // The problem already uses the largest agent number, so there is no next one, and the result is
  // a message in place of a translation.
  auto beyond = translate_cl_problem(read_ok("t->[4611686018427387903]p."), 2);
  ASSERT_TRUE(std::holds_alternative<std::string>(beyond));
  EXPECT_EQ(std::get<std::string>(beyond),
            "cannot add agents beyond agent 4611686018427387903");
}

// The exact engine's verdict on each named problem of folder/examples is
// the one of folder/verdicts.tsv.
void check_exact_verdicts(const fs::path& folder,
                          const std::vector<std::string>& names) {
  std::map<std::string, std::string> verdicts;
  std::istringstream table(file_text(folder / "verdicts.tsv"));
  for (std::string line; std::getline(table, line);)
    if (auto tab = line.find('\t'); tab != std::string::npos)
      verdicts[line.substr(0, tab)] = line.substr(tab + 1);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    ASSERT_EQ(verdicts.count(name), 1u);
    cl_problem p = read_ok(file_text(folder / "examples" / name));
    EXPECT_EQ(embed::verdict_name(exact_verdict(translation_of(p))),
              verdicts[name]);
  }
}

// The verdicts of the field's prover for the problems that the exact engine
// decides in a few milliseconds (the others need gigabytes).
TEST(Cl_translation, ExactEngineAgreesOnTheSmallBenchmarks) {
  SKIP_WITHOUT_CL_BENCH();
  check_exact_verdicts(
      cl_bench_folder(),
      {"sample_problem_01.clf", "sample_problem_02.clf",
       "sample_problem_03.clf", "sample_problem_04.clf",
       "sample_problem_05.clf", "sample_problem_06.clf",
       "sample_problem_07.clf", "pigeons2_cl.clf", "pigeons2_pl.clf"});
}

TEST(Cl_translation, ExactEngineAgreesOnTheGeneratedProblems) {
  const fs::path folder = generated_bench_folder();
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder / "examples"))
    names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 8u);
  check_exact_verdicts(folder, names);
}

// ---------------------------------------------------------------------------
// The CL families

TEST(Cl_problem_families, PigeonholeIsTheFieldsProblemAndUnsatisfiable) {
  // The engine decides just these two sizes; the larger ones below are checked for their shape
  // alone.
  for (long n : {1, 2}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(exact_verdict(translation_of(pigeonhole_cl(n))),
              embed::verdict::unsatisfiable);
  }
  for (long n = 1; n <= 6; ++n) {
    // For n = 2 the expected count is 2 + 2 * 3 * 2 / 2 + 2 = 10 clauses.
    const cl_problem p = pigeonhole_cl(n);
    // t0, the last pigeon, a pair of pigeons per hole, a clause per agent.
    EXPECT_EQ(p.clauses.size(),
              static_cast<std::size_t>(2 + n * (n + 1) * n / 2 + n));
    std::vector<cl_agent> agents;
    for (long a = 1; a <= n; ++a)
      agents.push_back(a);
    // Agents 1 to n must occur, and no others.
    EXPECT_EQ(agents_of(p), agents);
  }
  // The count formula gives 2 + 1 + 1 = 4 for n = 1, the four clauses written here.
  EXPECT_EQ(clf_text(pigeonhole_cl(1)),
            "(i)t0;\np2h1;\n~p1h1|~p2h1;\nt0->[1]p1h1.\n");

  // The field's two-pigeon file is the same problem, its names "xIJ" ours
  // "pIhJ".
  SKIP_WITHOUT_CL_BENCH();
  std::string text = file_text(cl_bench_folder() / "examples/pigeons2_cl.clf");
  // The indices are single digits, so x12 becomes p1h2 without ambiguity.
  text = std::regex_replace(text, std::regex("x([0-9])([0-9])"), "p$1h$2");
  EXPECT_EQ(read_ok(text), pigeonhole_cl(2));
}

TEST(Cl_problem_families, Random3CnfIsFixedBySeedAndShaped) {
  // The same text on every machine: the generator is splitmix64.
  EXPECT_EQ(clf_text(random_3cnf_cl(1, 2)),
            "(i)t;\n~t|m1|m2|m3;\nm1->[1]p5|~p1|~p2;\nm2->[]~p1|p4|p2;\n"
            "m3-><1,2>c3;\n~c3|~p2;\n~c3|~p1;\n~c3|p3;\n~t|m4|m5|m6;\n"
            "m4-><1,2>c4;\n~c4|p5;\n~c4|p1;\n~c4|~p2;\nm5-><1>c5;\n~c5|p2;\n"
            "~c5|p1;\n~c5|~p3;\nm6-><2>c6;\n~c6|p5;\n~c6|p4;\n~c6|~p2.\n");
  // Equal arguments must give equal problems, and a new seed must change the result.
  EXPECT_EQ(random_3cnf_cl(7, 20), random_3cnf_cl(7, 20));
  EXPECT_NE(random_3cnf_cl(7, 20), random_3cnf_cl(8, 20));

  std::set<std::vector<cl_agent>> coalitions;
  std::size_t positive = 0, negative = 0;
  for (std::uint64_t seed = 0; seed < 20; ++seed) {
    const cl_problem p = random_3cnf_cl(seed, 10);
    std::size_t disjunctions = 0;
    for (const cl_clause& c : p.clauses) {
      // Four literals mark the clauses of the form ~t|m1|m2|m3. The global clauses that define a
      // name, such as ~c3|~p2, have two and are not counted.
      if (c.kind == cl_clause_kind::global && c.literals.size() == 4) {
        ++disjunctions;
        EXPECT_EQ(c.literals[0], (cl_literal{"t", true}));
      }
      if (!is_modal(c.kind))
        continue;
      coalitions.insert(c.coalition);
      if (c.kind == cl_clause_kind::can_force) {
        ++positive;
        // A positive modal literal carries its three literals itself, so they can be checked here.
        // A negative one points to a name such as c3, whose literals stand in separate global
        // clauses.
        ASSERT_EQ(c.literals.size(), 3u);
        std::set<std::string> props;
        for (const cl_literal& l : c.literals)
          props.insert(l.name);
        // The set drops repeats, so three names mean that no proposition occurs twice in the
        // clause.
        EXPECT_EQ(props.size(), 3u);
        EXPECT_TRUE(std::regex_match(*props.begin(), std::regex("p[1-5]")));
      } else {
        ++negative;
      }
    }
    EXPECT_EQ(disjunctions, 10u);
  }
  // 20 seeds, 10 disjunctions and 3 modal literals in each make 600.
  EXPECT_EQ(positive + negative, 20u * 10u * 3u);
  // Each sign must make up more than a third of the 600. The seeds are fixed, so the outcome does
  // not vary between runs.
  EXPECT_GT(positive, 200u);
  EXPECT_GT(negative, 200u);
  const std::set<std::vector<cl_agent>> all_subsets{{}, {1}, {2}, {1, 2}};
  // Equality demands both that each of the four subsets of {1,2} turned up and that no other
  // coalition did.
  EXPECT_EQ(coalitions, all_subsets);
}

TEST(Cl_problem_families, GeneratedProblemsReadBack) {
  const family* php = find_family("php_cl");
  const family* cnf = find_family("cnf3_cl");
  // Both pointers are dereferenced below, so an unknown family name must end the test here.
  ASSERT_TRUE(php && cnf);
  // php_cl's formula is its problem's translation, text for text.
  for (long n = 1; n <= 5; ++n) {
    SCOPED_TRACE(n);
    const cl_problem p = std::get<cl_problem>(generate_cl_problem(*php, {n}));
    const cl_problem back = read_ok(clf_text(p));
    EXPECT_EQ(back, p);
    // The problem that was read back is translated, so this also shows that writing and reading
    // leave the formula text unchanged.
    EXPECT_EQ(translation_of(back), generate(*php, {n}).value());
  }
  // cnf3_cl's problem is the field's clause form of its formula: the same
  // modal literals, defined by names.
  EXPECT_EQ(generate(*cnf, {1, 2}).value(),
            "t ; t -> (<<1>>X (p5 \\/ ~p1 \\/ ~p2) \\/ <<>>X (~p1 \\/ p4 "
            "\\/ p2) \\/ ~<<1,2>>X (p2 \\/ p1 \\/ ~p3)) ; t -> (~<<1,2>>X "
            "(~p5 \\/ ~p1 \\/ p2) \\/ ~<<1>>X (~p2 \\/ ~p1 \\/ p3) \\/ "
            "~<<2>>X (~p5 \\/ ~p4 \\/ p2))");
  // Varies the seed and the number of disjunctions; these problems are written and read back but
  // not decided.
  for (long seed : {0, 1, 99}) {
    for (long l : {1, 10, 50}) {
      SCOPED_TRACE(std::to_string(seed) + " " + std::to_string(l));
      const cl_problem p =
          std::get<cl_problem>(generate_cl_problem(*cnf, {seed, l}));
      EXPECT_EQ(read_ok(clf_text(p)), p);
    }
  }
  // Satisfiable exactly when the formula is: one disjunction is as far as
  // the exact engine goes on the clause form (its every state holds every
  // definition); the conversion tests below cover unsatisfiable ones.
  for (long seed = 0; seed < 3; ++seed) {
    SCOPED_TRACE(seed);
    EXPECT_EQ(exact_verdict(translation_of(random_3cnf_cl(seed, 1))),
              exact_verdict(generate(*cnf, {seed, 1}).value()));
  }
}

// ---------------------------------------------------------------------------
// CL formulas as problems

TEST(Cl_conversion, FormulasWithGFOrUHaveNoProblem) {
  const std::vector<std::string> not_cl{
      "<<1>>Gp", "<<1>>Fp", "<<1>>p U q", "<<1>>X <<>>Gp",
      "p /\\ ~<<>>Gq", "<<1>>G p /\\ q", "<<>>G (p /\\ <<>>G q)",
      "<<>>G <<>>F p"};
  for (const std::string& text : not_cl) {
    SCOPED_TRACE(text);
    auto p = cl_problem_of_formula(text);
    ASSERT_TRUE(std::holds_alternative<std::string>(p));
    EXPECT_EQ(std::get<std::string>(p).rfind("not a coalition-logic formula",
                                             0),
              0u);
  }
  auto bad = cl_problem_of_formula("<<1>>X");
  ASSERT_TRUE(std::holds_alternative<std::string>(bad));
  EXPECT_EQ(std::get<std::string>(bad),
            "the formula cannot be read: syntax error at column 7: found the "
            "end of the text, expected a proposition, \"~\", \"(\" or \"<<\"");
  for (const char* name : {"until_chain", "g_nest", "disj_width",
                           "eventualities", "coalition_nest"})
    EXPECT_TRUE(std::holds_alternative<std::string>(
        generate_cl_problem(*find_family(name), {2})))
        << name;
}

// A problem made from a formula is satisfiable exactly when the formula is:
// both are decided by the exact engine.
TEST(Cl_conversion, ProblemsAreSatisfiableExactlyWhenTheirFormulas) {
  // The second and third formulas differ only in <<3>>Xq, which brings in a third agent. Without
  // it {1,2} is the grand coalition and the two negations contradict each other; with it they can
  // both hold. A conversion that lost an agent would therefore change the verdict.
  std::vector<std::string> formulas{
      "<<1>>Xp /\\ ~<<1>>Xp",
      "~<<1,2>>Xp /\\ ~<<1,2>>X~p",
      "~<<1,2>>Xp /\\ ~<<1,2>>X~p /\\ <<3>>Xq",
      "<<1>>Xp /\\ <<2>>X~p",
      "<<1>>Xp /\\ <<1>>X~p",
      "<<1>>X(p /\\ q) /\\ ~<<>>X(~p \\/ ~q \\/ r)",
      "p /\\ <<>>G (p -> <<1>>X ~p) /\\ <<>>G(~p -> <<2>>X p)",
      "<<>>G(p /\\ ~<<1>>X p)",
      "~(<<1>>Xp -> <<1,2>>X(p \\/ q)) \\/ (r /\\ ~r)",
      "<<>>X <<1>>X ~<<2>>X (p /\\ ~q)",
  };
  const family* fan = find_family("next_fan");
  // Gives six formulas, the pairs with m not above k for k up to 3.
  for (long k = 1; k <= 3; ++k)
    for (long m = 1; m <= k; ++m)
      formulas.push_back(generate(*fan, {k, m}).value());
  std::size_t random_cl = 0;
  // Tries seeds in order until 40 random formulas convert, so the conversion itself serves as the
  // filter. The limit of 2000 keeps the loop finite if it accepts too few, and the count check
  // after the loop then fails.
  for (std::uint64_t seed = 0; random_cl < 40 && seed < 2000; ++seed) {
    std::string text = random_formula({seed, 6, 2, 2});
    if (std::holds_alternative<cl_problem>(cl_problem_of_formula(text))) {
      formulas.push_back(text);
      ++random_cl;
    }
  }
  EXPECT_EQ(random_cl, 40u);
  std::size_t unsatisfiable = 0;
  for (const std::string& text : formulas) {
    SCOPED_TRACE(text);
    auto converted = cl_problem_of_formula(text);
    ASSERT_TRUE(std::holds_alternative<cl_problem>(converted));
    const cl_problem& p = std::get<cl_problem>(converted);
    EXPECT_EQ(read_ok(clf_text(p)), p);
    // The formula is decided directly first, then again by way of its clause problem and the
    // translation back, so a fault in either step can show as a changed verdict.
    const embed::verdict expected = exact_verdict(text);
    EXPECT_EQ(exact_verdict(translation_of(p)), expected);
    unsatisfiable += expected == embed::verdict::unsatisfiable;
  }
  // Both verdicts are represented.
  EXPECT_GE(unsatisfiable, 5u);
  // The 10 listed, 6 generated and 40 random formulas make 56, so the unsatisfiable ones must
  // number between 5 and 51. Otherwise agreement could come from a one-sided sample.
  EXPECT_LE(unsatisfiable, formulas.size() - 5);
}

} // namespace

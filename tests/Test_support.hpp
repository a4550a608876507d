#pragma once
// Helpers shared by the tests: building sets in a chosen insertion order,
// a fixture with a store, and reading transcripts with their times masked.

#include "formula/Formula_factory.hpp"
#include "formula/Parser_formula.hpp"
#include "tableau/Store.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace vorn::test_support {

// Agents inserted in the order given; the order fixes the tree shape.
inline agent_set agents(std::initializer_list<agent> xs) {
  agent_set s;
  for (agent a : xs)
    s = s.insert(a);
  return s;
}

// A coalition as written between "<<" and ">>": the last agent goes in first.
inline agent_set written(const std::vector<agent>& list) {
  agent_set s;
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    s = s.insert(*it);
  return s;
}

// Formulas inserted in the order given; the order fixes the tree shape.
inline formula_set set_of(const std::vector<formula>& members) {
  formula_set s;
  for (formula f : members)
    s = s.insert(f);
  return s;
}

// Short builders for formulas written in tests, coalitions as written
// (propositions and Top come from a factory: see Formula_fixture).
namespace builders {
inline formula N(formula f) { return formula::neg(f); }
inline formula X(const std::vector<agent>& a, formula f) {
  return formula::next(written(a), f);
}
inline formula G(const std::vector<agent>& a, formula f) {
  return formula::always(written(a), f);
}
inline formula F(const std::vector<agent>& a, formula f) {
  return formula::eventually(written(a), f);
}
inline formula U(const std::vector<agent>& a, formula f, formula g) {
  return formula::until(written(a), f, g);
}
} // namespace builders

// A fixture whose every test makes its formulas with a factory of its own,
// given back after the test: propositions, Top and parsed texts.
class Formula_fixture : public ::testing::Test {
protected:
  std::shared_ptr<formula_factory> formulas =
      std::make_shared<formula_factory>();
  formula P(std::string_view name) const { return formulas->prop(name); }
  formula T() const { return formulas->top(); }
  formula_set parse(std::string_view text) const {
    return parser_formula::parse(text, *formulas);
  }
};

// A fixture whose every test has an empty store of its own, which keeps
// the test's formulas.
class Store_test : public Formula_fixture {
protected:
  store run{formulas, stop_check()};
};

// The number of edges of g as its readers see them: every vertex's
// out-edges.
inline std::size_t edge_total(const tableau_graph& g) {
  std::size_t n = 0;
  g.for_each_vertex([&](vertex_id v) { n += g.out_edges(v).size(); });
  return n;
}

// Replaces every elapsed time by "<T>". A time is masked only when it has
// the printed form ("%.12g", "." after a text of digits alone), so a badly
// formatted time stays in the text and fails the comparison.
inline std::string mask_times(const std::string& text) {
  static const std::array<std::string_view, 4> labels{
      "End of construction phase", "End of prestate elimination: ",
      "End of Elimination Phase: ", "End of the procedure"};
  static const std::regex time_text(
      R"([0-9]+\.[0-9]*|[0-9]+(\.[0-9]+)?e[-+][0-9]+)");
  std::string result;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    bool has_end = end != std::string::npos;
    std::string line =
        text.substr(begin, has_end ? end - begin : std::string::npos);
    for (std::string_view label : labels) {
      std::size_t at = line.find(label);
      if (at == std::string::npos)
        continue;
      std::size_t number = at + label.size();
      if (std::regex_match(line.substr(number), time_text))
        line = line.substr(0, number) + "<T>";
      break;
    }
    result += line;
    if (has_end)
      result += '\n';
    begin = has_end ? end + 1 : text.size();
  }
  return result;
}

// What a program run by run_process wrote, and how it ended.
struct process_output {
  int status = -1; // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs program (looked up in PATH when the name has no "/") as argv0 with
// args, standard input read from stdin_path; standard output and error go
// through files in dir.
inline process_output run_process(const std::string& program,
                                  const std::string& argv0,
                                  const std::vector<std::string>& args,
                                  const std::string& stdin_path,
                                  const std::filesystem::path& dir);

inline std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline process_output run_process(const std::string& program,
                                  const std::string& argv0,
                                  const std::vector<std::string>& args,
                                  const std::string& stdin_path,
                                  const std::filesystem::path& dir) {
  process_output result;
  const std::string out_path = (dir / ".stdout").string();
  const std::string err_path = (dir / ".stderr").string();
  std::vector<std::string> words{argv0};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words)
    argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, stdin_path.c_str(), O_RDONLY,
                                   0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr,
                             argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": errno " << spawned;
    return result;
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(wstatus)) << program << " did not exit normally";
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = read_file(out_path);
  result.err = read_file(err_path);
  return result;
}

} // namespace vorn::test_support

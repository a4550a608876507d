#include "tools/Batch_input.hpp"

#include "problems/Cl_reader.hpp"
#include "problems/Cl_translation.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace vorn::tools {
namespace {

bool is_skipped(std::string_view line) {
  std::size_t first = line.find_first_not_of(" \t\r\f\v");
  return first == std::string_view::npos || line[first] == '#';
}

// The whole content of a file, or a message naming it.
bool read_whole(const std::string& path, std::istream& standard_input,
                std::string& text, std::string& problem) {
  if (path == "-") {
    std::ostringstream content;
    content << standard_input.rdbuf();
    // An empty standard input is no error; a failed read is.
    if (standard_input.bad()) {
      problem = "cannot read standard input";
      return false;
    }
    text = content.str();
    return true;
  }
  int fd = -1;
  do
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    problem = "cannot read '" + path + "': " + std::strerror(errno);
    return false;
  }
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      // A folder fails here, with "Is a directory".
      problem = "cannot read '" + path + "': " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (n == 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

} // namespace

std::vector<batch_item> formulas_of_text(const std::string& source,
                                         std::string_view text) {
  std::vector<batch_item> items;
  std::size_t begin = 0, number = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(begin, end - begin);
    ++number;
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    if (!is_skipped(line))
      items.push_back({source, number, std::string(line), "", ""});
    begin = end + 1;
  }
  return items;
}

bool is_cl_problem_file(std::string_view path) {
  constexpr std::string_view suffix = ".clf";
  return path.size() > suffix.size() &&
         path.substr(path.size() - suffix.size()) == suffix;
}

batch_item cl_problem_item(const std::string& source, std::string_view text,
                           std::size_t cl_agents) {
  batch_item item{source, 1, "CL problem", "", ""};
  auto read = read_cl_problem(text);
  if (auto* e = std::get_if<cl_syntax_error>(&read)) {
    item.line = e->line;
    item.error = describe(*e);
    return item;
  }
  const cl_problem& problem = std::get<cl_problem>(read);
  auto translated = translate_cl_problem(problem, cl_agents);
  if (auto* why = std::get_if<std::string>(&translated)) {
    item.error = *why;
    return item;
  }
  const cl_translation& t = std::get<cl_translation>(translated);
  std::string agents;
  for (cl_agent a : t.agents)
    agents += (agents.empty() ? "" : ",") + std::to_string(a);
  item.formula += ": " + std::to_string(problem.clauses.size()) +
                  (problem.clauses.size() == 1 ? " clause" : " clauses") +
                  ", agents {" + agents + "}";
  item.translation = t.formula;
  return item;
}

batch read_batch(const std::vector<formula_source>& sources,
                 std::istream& standard_input, std::size_t cl_agents) {
  batch b;
  std::size_t given = 0;
  for (const formula_source& s : sources) {
    if (!s.is_file) {
      b.items.push_back({"-f", ++given, s.value, "", ""});
      continue;
    }
    std::string text, problem;
    if (!read_whole(s.value, standard_input, text, problem)) {
      b.problems.push_back(problem);
      continue;
    }
    if (is_cl_problem_file(s.value)) {
      b.items.push_back(cl_problem_item(s.value, text, cl_agents));
      continue;
    }
    for (batch_item& item : formulas_of_text(s.value, text))
      b.items.push_back(std::move(item));
  }
  return b;
}

} // namespace vorn::tools

// Exactness guard: the "-o -v" listings of several hundred formulas (small
// sizes of the scaling families, random formulas, random conjunctions) were
// recorded from a build known to be right, with bench/scripts/record_guard.sh.
// Every build must reproduce each of them byte for byte, times aside, so an
// optimisation that changes a vertex name, an edge order or a verdict shows
// up here with the formula that reveals it.

#include "Test_support.hpp"
#include "driver/Vorn.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace vorn;
using namespace vorn::test_support;

namespace fs = std::filesystem;

const fs::path guard_dir = fs::path(VORN_FIXTURES) / "guard";

struct recorded_case {
  std::string name;
  std::string formula;
};

std::vector<recorded_case> read_corpus() {
  std::vector<recorded_case> cases;
  std::ifstream corpus(guard_dir / "corpus.tsv");
  std::string line;
  while (std::getline(corpus, line)) {
    std::size_t tab = line.find('\t');
    if (tab != std::string::npos)
      cases.push_back({line.substr(0, tab), line.substr(tab + 1)});
  }
  return cases;
}

// The program's output for "-o -v -f formula", decided in this process from
// an empty store, as a fresh process would.
std::string verbose_output(const std::string& formula) {
  const char* argv[] = {"vorn", "-o", "-v", "-f", formula.c_str()};
  std::istringstream in;
  std::ostringstream out, err;
  int status = driver::run(5, argv, in, out, err);
  EXPECT_EQ(status, 0) << formula;
  EXPECT_EQ(err.str(), "") << formula;
  return out.str();
}

// The first line where two texts differ, for a readable failure.
std::string first_difference(const std::string& want, const std::string& got) {
  std::istringstream a(want), b(got);
  std::string la, lb;
  for (int number = 1;; ++number) {
    bool more_a = static_cast<bool>(std::getline(a, la));
    bool more_b = static_cast<bool>(std::getline(b, lb));
    if (!more_a && !more_b)
      return "only the final newline differs";
    if (!more_a || !more_b || la != lb)
      return "line " + std::to_string(number) + ": expected \"" +
             (more_a ? la : "<end>") + "\", got \"" + (more_b ? lb : "<end>") +
             "\"";
  }
}

TEST(Guard_test, EveryRecordedListingIsReproduced) {
  const std::vector<recorded_case> cases = read_corpus();
  ASSERT_GE(cases.size(), 400u) << "corpus missing in " << guard_dir;
  for (const recorded_case& c : cases) {
    const std::string expected =
        mask_times(read_file((guard_dir / (c.name + ".out")).string()));
    const std::string actual = mask_times(verbose_output(c.formula));
    if (actual != expected)
      ADD_FAILURE() << c.name << " (" << c.formula
                    << "): " << first_difference(expected, actual);
  }
}

} // namespace

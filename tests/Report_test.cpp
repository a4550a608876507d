// The texts of the report: consistency, move vectors and edge labels, and
// elapsed times.

#include "report/Clock.hpp"
#include "report/Graph_listing.hpp"
#include "tableau/Labels.hpp"
#include "tableau/Moves.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vorn;

// The argument tells whether there is an inconsistency, so true selects the negative text. Callers
// must not pass a flag that means "consistent".
TEST(Graph_listing, ConsistencyFlag) {
  EXPECT_EQ(report::string_of_consistency(false), "Consistant");
  EXPECT_EQ(report::string_of_consistency(true), "Inconsistant");
}

TEST(Graph_listing, MoveVectorsAsLists) {
  struct Case {
    const char* what;
    std::vector<move_vector> set; // ascending
    std::string text;
  };
  // A vector holds pairs of agent and move, and just the moves are printed, in agent order: agents
  // 1, 4, 9 with moves 0, 10, 2 give "(0,10,2)". No vector gives "", whereas one vector without
  // agents gives "()".
  const Case cases[] = {
      {"empty set", {}, ""},
      {"one empty vector", {move_vector{}}, "()"},
      {"moves, not agents", {move_vector{{5, 0}}}, "(0)"},
      {"two vectors",
       {move_vector{{1, 0}, {2, 1}}, move_vector{{1, 1}, {2, 0}}},
       "(0,1)(1,0)"},
      {"three agents, wide moves",
       {move_vector{{1, 0}, {4, 10}, {9, 2}},
        move_vector{{1, 12}, {4, 0}, {9, 0}}},
       "(0,10,2)(12,0,0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(report::string_of_move_vectors(c.set, "line"), c.text);
    EXPECT_EQ(report::string_of_move_vectors(c.set, "web"), c.text);
  }
  // A single vector comes without parentheses; the list printer adds them. An empty vector is
  // therefore the empty string here.
  EXPECT_EQ(report::string_of_move_vector(move_vector{}, "line"), "");
  EXPECT_EQ(report::string_of_move_vector(move_vector{{3, 10}, {7, 2}}, "line"),
            "10,2");
}

// Labels store each vector as a number, so the printer must decode it through the label's space
// before writing it.
TEST(Graph_listing, MoveVectorsOfEdgeLabels) {
  auto label_of = [](std::vector<agent> agents, vorn::move radix,
                     std::vector<vorn::move_vector_code> vectors) {
    vorn::label lab;
    lab.space = std::make_shared<const vorn::move_vector_space>(
        vorn::move_vector_space::make(std::move(agents), radix));
    lab.vectors = std::move(vectors);
    return lab;
  };
  struct Case {
    const char* what;
    vorn::label lab;
    std::string text;
  };
  // A code is read as digits in the given radix, first agent most significant. With radix 3 and
  // three agents, 5 = 0*9 + 1*3 + 2 prints as "(0,1,2)" and 26 as "(2,2,2)". With radix 12 the
  // code 11 is one digit, "(11)".
  const Case cases[] = {
      {"empty label", *vorn::empty_label(), ""},
      {"one empty vector", label_of({}, 1, {0}), "()"},
      // Radix 2 over agents 1 and 2: 1 is (0,1), 2 is (1,0).
      {"two vectors", label_of({1, 2}, 2, {1, 2}), "(0,1)(1,0)"},
      {"three agents", label_of({1, 2, 5}, 3, {0, 5, 26}),
       "(0,0,0)(0,1,2)(2,2,2)"},
      {"moves above nine", label_of({4}, 12, {3, 11}), "(3)(11)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(report::string_of_move_vectors(c.lab, "line"), c.text);
    EXPECT_EQ(report::string_of_move_vectors(c.lab, "web"), c.text);
  }
}

TEST(Clock, GeneralNotationWithPointAfterDigitsAlone) {
  struct Case {
    double seconds;
    std::string_view text;
  };
  // At most twelve significant digits are kept, so 0.1 + 0.2 shows as "0.3" and a whole number of
  // thirteen digits switches to an exponent. A text of digits alone gets a closing point; "1e+20"
  // gets none.
  const std::vector<Case> cases{
      {0.0, "0."},
      {2.0, "2."},
      {100.0, "100."},
      {-3.0, "-3."},
      {0.5, "0.5"},
      {0.015625, "0.015625"},
      {1.0 / 3.0, "0.333333333333"},
      {0.1 + 0.2, "0.3"},
      {2.0 / 3.0 * 100.0, "66.6666666667"},
      {123456789012.0, "123456789012."},
      {1234567890123.0, "1.23456789012e+12"},
      {1e-05, "1e-05"},
      {1.5e-07, "1.5e-07"},
      {1e20, "1e+20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(report::format_time(c.seconds), c.text);
  }
}

} // namespace

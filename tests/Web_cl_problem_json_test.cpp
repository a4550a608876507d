// What the page reads of a coalition-logic problem file: the formula that
// vorn-check decides for it, with its agents and its number of clauses, or
// the place where the text stops reading.

#include "web/Cl_problem_json.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

using vorn::web::cl_problem_json;

TEST(Web_cl_problem_json_test, AProblemGivesItsFormulaAgentsAndClauses) {
  const std::string json = cl_problem_json("(i) p;\n~p | q;\n p -> [1,2] q.\n");
  EXPECT_NE(json.find("\"agents\":[1,2]"), std::string::npos) << json;
  EXPECT_NE(json.find("\"clauses\":3"), std::string::npos) << json;
  EXPECT_NE(json.find("\"error\":null"), std::string::npos) << json;
  EXPECT_NE(json.find("<<1,2>>X"), std::string::npos) << json;
}

TEST(Web_cl_problem_json_test, TextThatDoesNotReadGivesItsPlaceAndNoFormula) {
  struct bad_case {
    const char* text;
    const char* where;
  };
  for (const bad_case& c :
       {bad_case{"(i) p;\n p -> [1,x] q.",
                 "line 2, column 10: expected an agent number, found 'x'"},
        bad_case{"p &", "line 1, column 4: expected a literal, found the end"}}) {
    const std::string json = cl_problem_json(c.text);
    EXPECT_NE(json.find("\"formula\":null"), std::string::npos) << json;
    EXPECT_NE(json.find(std::string("\"error\":\"") + c.where),
              std::string::npos)
        << c.text << " gives " << json;
  }
}

} // namespace

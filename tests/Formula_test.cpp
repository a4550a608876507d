#include "formula/Parser_formula.hpp"
#include "formula/Pretty_printer.hpp"

#include <gtest/gtest.h>

using namespace vorn;

TEST(Formula, Parses) {
  formula_set s = Parser_formula::main("p ; q ; p");
  EXPECT_EQ(Pretty_printer::string_of_formulae_line(s), "p ; q");
}

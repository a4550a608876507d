// Formulas nested as deeply as the reader accepts, one per temporal
// operator, checked on a model from a caller with a small stack.

#include "Small_stack.hpp"
#include "embed/Big_stacks.hpp"
#include "embed/Model_check.hpp"
#include "embed/Vorn_embed.hpp"
#include "model/Model_json.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using vorn::embed::big_stacks;
using vorn::embed::decision_stack_bytes;
using vorn::test_support::on_small_stack;

// Matching pennies: the sides match (state 1) or not (state 2) for ever.
vorn::model::game_model pennies() {
  return vorn::model::read_model_json(R"({"agents": [1, 2],
 "propositions": ["match", "p"],
 "initial": 0,
 "states": [
  {"name": "play", "true": [], "moves": [2, 2], "next": [1, 2, 2, 1]},
  {"name": "same", "true": ["match"], "moves": [1, 1], "next": [1]},
  {"name": "different", "true": [], "moves": [1, 1], "next": [2]}]})");
}

// The deepest formula the reader accepts: one operator nested `levels`
// times around "match".
std::string nested(const std::string& op, std::size_t levels) {
  std::string text;
  for (std::size_t i = 0; i < levels; ++i)
    text += op;
  return text + "match";
}

struct deep_case {
  const char* op;
};

class Deep_formulas : public ::testing::TestWithParam<deep_case> {};

// Only the state "same" has match, for ever: every one of these formulas
// holds there alone.
TEST_P(Deep_formulas, AreCheckedOnASmallStack) {
  const vorn::model::game_model m = pennies();
  const std::string deepest = nested(GetParam().op, 10239);
  const std::vector<bool> expected{false, true, false};
  big_stacks kept(decision_stack_bytes);
  vorn::embed::model_check on_kept, for_the_call, too_deep;
  on_small_stack(256 << 10, [&] {
    on_kept = vorn::embed::check_model(kept, m, deepest);
    for_the_call = vorn::embed::check_model(m, deepest);
    too_deep = vorn::embed::check_model(kept, m, GetParam().op + deepest);
  });
  EXPECT_EQ(on_kept.error_message, "");
  EXPECT_EQ(on_kept.holds, expected);
  EXPECT_EQ(for_the_call.holds, expected);
  EXPECT_TRUE(too_deep.holds.empty());
  EXPECT_NE(too_deep.error_message, "");
}

INSTANTIATE_TEST_SUITE_P(Operators, Deep_formulas,
                         ::testing::Values(deep_case{"<<1>>X"},
                                           deep_case{"<<1>>G"},
                                           deep_case{"<<1>>F"},
                                           deep_case{"<<1>>p U "}),
                         [](const auto& info) {
                           return std::string(1, info.param.op[5] == 'p'
                                                     ? 'U'
                                                     : info.param.op[5]);
                         });

} // namespace

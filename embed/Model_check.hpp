#pragma once
// Checking a formula text on a game model from an embedding: the model
// checker (model/Model_checker.hpp) on the formulas of a text, read with
// the grammar of vorn, into formulas of its own.

#include "embed/Big_stacks.hpp"
#include "embed/Formula_reader.hpp"
#include "model/Game_model.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn::embed {

struct model_check {
  // The states where every formula of the text holds, in state order;
  // empty after an error.
  std::vector<bool> holds;
  // Not empty when the text cannot be checked: vorn's reading messages
  // (without "Error : "), or the agent the model lacks.
  std::string error_message;
  // For a text that cannot be read: what went wrong and where, as for a
  // decision (embed::decision::failure).
  std::optional<reading_failure> failure;
};

// The model must be valid (model::validate). Never throws. The text is read
// and checked on a big stack, as a decision is (reading recurses once per
// nesting level): one of stacks, of embed::decision_stack_bytes, or else
// one mapped for the call, so any accepted depth is safe on any caller's
// stack.
model_check check_model(big_stacks& stacks,
                        const model::game_model& m, std::string_view text);
model_check check_model(const model::game_model& m, std::string_view text);

} // namespace vorn::embed
